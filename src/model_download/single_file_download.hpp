#pragma once
// One arbitrary model file to a path the interface names: the same presign
// protocol as the engines' downloads, with messages of its own, the parent
// folders created, a temporary file named like the destination with ".tmp"
// appended that a failure removes (the next run starts over), and a
// progress report after every piece, percent unthrottled. The destination
// must resolve inside the `ckpt` folder of the context's application
// directory; it is replaced only by the final rename.
//
// Errors (texts): the token guard's (access_token.hpp); "Failed to reach
// cloud server: {}"; "Server error {status}: {body}"; "Invalid presign
// response: {}"; the destination refusal (destination.hpp); "Failed to
// create directories: {}"; "Failed to start R2 download: {}"; "R2 returned
// {status}"; "Failed to create temp file: {}"; "Stream error: {}" (a piece
// failed or stalled, or the received length differs from the
// Content-Length); "Write error: {}"; "Checksum mismatch: {}"; "Flush error:
// {}"; "Failed to finalize download: {}"; "Download abandoned". A request
// that got no answer ("Failed to reach cloud server", "Failed to start R2
// download") is unavailable, lacking "cloud_service"; a presign answered 404
// lacks "local_model"; every other is a text of its own (no kind), and one a
// full disk caused (ENOSPC or EDQUOT for the folders or the file) carries
// Rejection::FULL_DISK_RECORD.
// Threads: any but the main thread; blocks until done.

#include <functional>
#include <string_view>

#include "infra/result.hpp"
#include "model_download/download_context.hpp"
#include "model_download/progress_events.hpp"

namespace tolvane::model_download {

using ProgressReport = std::function<void(const ModelDownloadProgress& progress)>;

// The percent of a single-file download: downloaded ÷ total × 100 in double
// precision, capped at 100 and truncated; 0 when total is 0.
std::uint8_t whole_percent(std::uint64_t downloaded, std::uint64_t total);

KindedResult<void> download_single_model_file(DownloadContext& context, std::string_view model_id,
                                              std::string_view file_path,
                                              std::string_view dest_path,
                                              const ProgressReport& report);

}  // namespace tolvane::model_download
