#pragma once
// The single-file download's progress on the event channel: one
// "model-download-progress" event per received piece, to every window. The
// events rank above this module, so the set-up hook installs the emitter
// that reaches them; until then, and whenever it fails, the event is dropped
// (a DEBUG line) and the download goes on.
//
// Threads: any; installing and emitting may race safely.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>

#include "infra/result.hpp"

namespace tolvane::model_download {

inline constexpr std::string_view MODEL_DOWNLOAD_PROGRESS_EVENT = "model-download-progress";

struct ModelDownloadProgress {
    std::string model_id;
    std::string file_path;
    // Bytes written to the temporary file so far, this piece included.
    std::uint64_t downloaded = 0;
    // The Content-Length; 0 without one.
    std::uint64_t total = 0;
    // 0 to 100; 0 without a Content-Length.
    std::uint8_t percent = 0;
};
BOOST_DESCRIBE_STRUCT(ModelDownloadProgress, (), (model_id, file_path, downloaded, total, percent))

using ProgressEventEmitter = std::function<TextResult<void>(const ModelDownloadProgress& progress)>;

// Replaces the emitter; an empty one drops events again.
void set_progress_event_emitter(ProgressEventEmitter emitter);

void emit_progress_event(const ModelDownloadProgress& progress);

}  // namespace tolvane::model_download
