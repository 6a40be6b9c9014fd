#pragma once
// An export's progress on the typed event "video-export-progress". The events
// rank above this module, so the set-up hook installs the emitter that
// reaches them; until then, and whenever a send fails, the event is dropped
// and the export goes on: progress never fails an export.
// Threads: any; installing and emitting may race safely.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::video {

using ProgressEmitter = std::function<TextResult<void>(const VideoExportProgress& progress)>;

// Replaces the emitter; an empty one drops events again.
void set_progress_emitter(ProgressEmitter emitter);

void emit_progress(const std::optional<std::string>& run_id, std::string_view stage,
                   std::optional<std::string_view> message, double percent);

// The share of the encode done, in percent: 0 at the least, 99 at the most,
// so that a finished encode does not read as a finished export.
double encoding_percent(double encoded_secs, double total_secs);

}  // namespace tolvane::export_::video
