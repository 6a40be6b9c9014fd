#pragma once
// The model downloads of the local engines: one file of a model in the
// cloud's model store, fetched through a short-lived presigned URL that the
// access token buys, streamed into a temporary file beside the destination
// (its extension replaced by "tmp", or ".tmp" appended when the context asks)
// and moved into place when complete. A
// failed or abandoned download leaves the destination as it was and no
// temporary file. Destinations must resolve inside the `ckpt` folder of the
// context's application directory.
//
// Progress: `on_progress` gets each new whole percent of the caller's window,
// above `start` and at most `end`, once per piece at most and only when it
// rises; never without a Content-Length. It runs between two pieces.
//
// Errors (texts): the token guard's (access_token.hpp); "presign request
// failed: {}", "presign retry failed: {}", "Server error {status}: {body}"
// (a second 401 included), DOWNLOAD_FORBIDDEN for a 403, the reader's text
// for an unreadable answer; "batch presign request failed: {}", "batch
// presign retry failed: {}", "Batch presign error {status}: {body}"; from the
// stream: the destination refusal (destination.hpp), "R2 request failed: {}",
// "R2 error {status}", "stream error: {}" (a piece failed or stalled, or the
// length is wrong), the SHA-256 mismatch, "download abandoned", or the
// operating system's text for the file. A request that got no answer (the
// four "… failed: {}" of the presign requests, "R2 request failed: {}") is
// unavailable, lacking "cloud_service"; a presign answered 404 lacks
// "local_model" (bearer_request.hpp); every other is a text of its own (no
// kind), and one a full disk caused (the file's ENOSPC or EDQUOT) carries
// Rejection::FULL_DISK_RECORD.
// Log lines: target "model_download" (download_log.hpp).
// Threads: any but the main thread; each call blocks until it is done.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "model_download/download_context.hpp"
#include "model_download/presign_response.hpp"

namespace tolvane::model_download {

struct ProgressWindow {
    std::uint8_t start = 0;
    std::uint8_t end = 100;
};

using ProgressCallback = std::function<void(std::uint8_t percent)>;

// The percent of the window that `downloaded` of `total` (not 0) reaches:
// start + (end − start) × min(1, downloaded ÷ total), truncated.
std::uint8_t window_percent(ProgressWindow window, std::uint64_t downloaded, std::uint64_t total);

inline constexpr std::string_view DOWNLOAD_FORBIDDEN =
    "Download refused: this account may not fetch this model file";

// Presign {model_id}/{r2_file_path}, then stream it to `dest`.
KindedResult<void> stream_from_r2(DownloadContext& context, std::string_view model_id,
                                  std::string_view r2_file_path, const std::filesystem::path& dest,
                                  ProgressWindow window, const ProgressCallback& on_progress);

// Presigned URLs for several files of one model in one request, in the
// answer's order (one per file, as the service answers them).
KindedResult<std::vector<PresignedUrlResponse>> presign_batch(
    DownloadContext& context, std::string_view model_id, const std::vector<std::string>& files);

// The streaming half: fetch `source.url` with no credentials into `dest`,
// checking the SHA-256 when the presign answer gave one.
KindedResult<void> stream_url_to_file(DownloadContext& context, const PresignedUrlResponse& source,
                                      const std::filesystem::path& dest, ProgressWindow window,
                                      const ProgressCallback& on_progress);

}  // namespace tolvane::model_download
