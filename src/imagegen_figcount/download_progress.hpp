#pragma once
// The model download's progress on the event channel: one
// "figcount-download-progress" event at the start of each file, then one per
// rise of the whole-number overall percent. The typed events rank above this
// module, so the set-up hook installs the emitter that reaches them; until
// then, and whenever it fails, the event is dropped (a DEBUG line, target
// "figcount") and the download goes on.
//
// Threads: any; installing and emitting may race safely.

#include <cstdint>
#include <functional>
#include <string_view>

#include "imagegen_figcount/records.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::figcount {

// Which file of the run is transferring; the same for all of its events.
struct ProgressFile {
    std::string_view file_name;
    // 1-based position in the model table.
    std::uint32_t index = 0;
    std::uint32_t count = 0;
    // The pinned total of every file of the run.
    std::uint64_t total_bytes = 0;
};

// downloadedBytes is derived from the percent (percent × total ÷ 100,
// integer arithmetic), so no bytes are counted across files.
FigcountDownloadProgress progress_at(const ProgressFile& file, std::uint8_t percent);

using DownloadProgressEmitter =
    std::function<TextResult<void>(const FigcountDownloadProgress& progress)>;

// Replaces the emitter; an empty one drops events again.
void set_download_progress_emitter(DownloadProgressEmitter emitter);

void emit_download_progress(const FigcountDownloadProgress& progress);

}  // namespace tolvane::imagegen::figcount
