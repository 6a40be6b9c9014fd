/*
 * Downloads model files in two stages: the cloud is asked for a presigned URL with the account's
 * token, then the file is streamed from that URL to disk. The single-file path runs both stages;
 * the batch path only fetches the URLs, which can then be streamed one at a time. Progress is
 * reported as a percentage inside a window the caller chooses, so several files can share one bar.
 * Failures keep their kind on the way up, so a caller can tell an unreachable cloud or a missing
 * model from other errors.
 */
#include "model_download/presigned_download.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "auth/cloud_request.hpp"
#include "infra/json/codec.hpp"
#include "model_download/bearer_request.hpp"
#include "model_download/destination.hpp"
#include "model_download/download_log.hpp"
#include "model_download/receive_to_file.hpp"

namespace tolvane::model_download {

namespace {

using log::Level;

// Uses the monotonic clock, so a change of the wall time does not distort the figure; parts of a
// millisecond are dropped.
std::uint64_t elapsed_ms(const Clock& clock, Clock::Instant since) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonic_now() - since)
            .count());
}

}  // namespace

// Maps the received share onto the window, rounding down: for a window of 10 to 60, 50 of 200
// bytes give 50 * 0.25 = 12.5, cut to 12, so 22. Receiving more than the announced total stays at
// the end of the window.
std::uint8_t window_percent(ProgressWindow window, std::uint64_t downloaded, std::uint64_t total) {
    const double fraction =
        std::min(1.0, static_cast<double>(downloaded) / static_cast<double>(total));
    const double span = static_cast<double>(window.end) - static_cast<double>(window.start);
    // A window whose end lies below its start has a negative span; the clamp makes that 0, so the
    // result never drops below the start.
    const int value = static_cast<int>(std::clamp(span * fraction, 0.0, 255.0));
    return static_cast<std::uint8_t>(std::min(255, window.start + value));
}

// Streams one presigned file into the `ckpt` folder. It serves a lone file and an element of a
// batch alike, and needs no account token, since the plan carries only the URL.
KindedResult<void> stream_url_to_file(DownloadContext& context, const PresignedUrlResponse& source,
                                      const std::filesystem::path& dest, ProgressWindow window,
                                      const ProgressCallback& on_progress) {
    const std::string dest_text = dest.string();
    // Checked before anything is requested, so a refused destination costs no transfer. From here
    // on files are named through the resolved path; the caller's spelling is kept for the logs.
    const auto target = TRY(resolve_download_destination(ckpt_dir(context.places.app_dir), dest));
    const Clock& clock = context.places.clock;
    Clock::Instant started = clock.monotonic_now();
    // Starting at the window's start means that value itself is never reported, only percentages
    // above it.
    std::uint8_t last_percent = window.start;
    // The hooks hold references to locals of this function, so they may be called only while it
    // runs.
    ReceiveHooks hooks{
        .on_started =
            [&](std::uint64_t total) {
                download_log(Level::Info, "R2 stream started",
                             {{"dest", dest_text},
                              {"content_length_bytes", total},
                              {"content_length_mb", mebibytes(total)}});
                // Restarting the clock here keeps the wait before the stream out of the logged
                // time and speed.
                started = clock.monotonic_now();
            },
        .on_written =
            [&](std::uint64_t downloaded, std::uint64_t total) {
                // Without a known total there is no share to compute, so such a download reports
                // no progress; this also keeps a zero divisor out of window_percent.
                if (total == 0) return;
                std::uint8_t percent = window_percent(window, downloaded, total);
                // Passes on rising values only. A window of 0 to 100 leads to at most 100 calls,
                // however many pieces the file arrives in.
                if (percent <= last_percent) return;
                last_percent = percent;
                if (on_progress) on_progress(percent);
            },
    };
    // The temporary name is derived from the resolved target, so both files lie in the same folder
    // and the final rename does not cross file systems.
    ReceivePlan plan{.url = source.url,
                     .sha256 = source.sha256,
                     .temporary = context.temporary_name == TemporaryName::Appended
                                      ? appended_temp(target)
                                      : extension_replaced_temp(target),
                     .destination = target,
                     .stall_timeout = context.stall_timeout,
                     .stop = context.stop};
    auto received = receive_to_file(plan, hooks);
    if (!received) {
        const ReceiveFailure& failure = received.error();
        // Each case returns, and the code below reads the received count without another check. A
        // new step therefore needs its own case here.
        switch (failure.step) {
            // No answer at all counts as the cloud being unreachable, unlike an answer with a bad
            // status, which becomes a plain text.
            case ReceiveStep::Request:
                return std::unexpected(
                    auth::cloud_unreachable("R2 request failed: " + failure.text));
            case ReceiveStep::Status:
                download_log(Level::Error, "R2 stream request failed",
                             {{"status", failure.text}, {"dest", dest_text}});
                return std::unexpected("R2 error " + failure.text);
            case ReceiveStep::Chunk:
                download_log(Level::Error, "R2 stream chunk error",
                             {{"dest", dest_text},
                              {"downloaded_bytes", failure.received},
                              {"error", failure.text}});
                return std::unexpected("stream error: " + failure.text);
            // Both are logged alike, but only the length failure gets the "stream error: " lead;
            // the checksum text goes out as it is.
            case ReceiveStep::Length:
            case ReceiveStep::Checksum:
                download_log(Level::Error, "R2 stream rejected",
                             {{"dest", dest_text}, {"error", failure.text}});
                return std::unexpected(failure.step == ReceiveStep::Length
                                           ? "stream error: " + failure.text
                                           : failure.text);
            // Local file failures and a requested stop keep their system error code in the
            // rejection. They are not logged here; stream_from_r2 logs any failure it gets back.
            case ReceiveStep::Create:
            case ReceiveStep::Write:
            case ReceiveStep::Flush:
            case ReceiveStep::Rename:
            case ReceiveStep::Abandoned:
                return std::unexpected(Rejection::os_failure(failure.text, failure.os_error));
        }
    }
    const std::uint64_t ms = elapsed_ms(clock, started);
    const double seconds = std::chrono::duration<double>(clock.monotonic_now() - started).count();
    // A clock that has not moved would mean dividing by zero, so the speed is then given as 0.
    // Otherwise 50 MiB in 4 seconds gives 12.5.
    const double speed = seconds > 0 ? mebibytes(*received) / seconds : 0.0;
    download_log(Level::Info, "R2 stream complete",
                 {{"dest", dest_text},
                  {"downloaded_bytes", *received},
                  {"downloaded_mb", mebibytes(*received)},
                  {"elapsed_ms", ms},
                  {"speed_mbps", speed}});
    return {};
}

// Asks for the URL, checks the answer, then streams. Its elapsed time runs from before the
// presign, so it is longer than the one stream_url_to_file logs.
KindedResult<void> stream_from_r2(DownloadContext& context, std::string_view model_id,
                                  std::string_view r2_file_path, const std::filesystem::path& dest,
                                  ProgressWindow window, const ProgressCallback& on_progress) {
    const Clock& clock = context.places.clock;
    const Clock::Instant started = clock.monotonic_now();
    download_log(Level::Info, "download started",
                 {{"model_id", model_id}, {"r2_file_path", r2_file_path}, {"dest", dest.string()}});
    const http::HttpClient client;
    auto answer = send_with_bearer(
        context, client,
        auth::cloud_url(context.state.config,
                        fmt::format("/v1/models/{}/{}", model_id, r2_file_path)),
        {.method = http::Method::Get},
        [] { download_log(Level::Info, "presign 401, refreshing token and retrying"); });
    if (!answer) {
        return std::unexpected(unanswered_presign(
            answer.error(), "presign request failed: ", "presign retry failed: "));
    }
    // Tested before the general failure so that a 403 gets its fixed text instead of the server's
    // body.
    if (answer->status == 403) {
        download_log(Level::Error, "download forbidden",
                     {{"model_id", model_id},
                      {"r2_file_path", r2_file_path},
                      {"error", DOWNLOAD_FORBIDDEN}});
        return std::unexpected(std::string(DOWNLOAD_FORBIDDEN));
    }
    // A 401 that survived the retry ends up here as well, as an ordinary server error.
    if (!answer->is_success()) {
        download_log(Level::Error, "download presign failed",
                     {{"model_id", model_id},
                      {"r2_file_path", r2_file_path},
                      {"status", answer->status_text()},
                      {"body", answer->body}});
        return std::unexpected(refused_presign(
            "Server error " + answer->status_text() + ": " + answer->body, answer->status));
    }
    auto presigned = read_presigned_url_response(answer->body);
    if (!presigned) return std::unexpected(presigned.error().display());

    auto streamed = stream_url_to_file(context, *presigned, dest, window, on_progress);
    if (!streamed) {
        download_log(Level::Error, "download stream failed",
                     {{"model_id", model_id},
                      {"r2_file_path", r2_file_path},
                      {"error", streamed.error().message}});
        // Returned as received, so the kind and any system error code survive; the log line above
        // adds the model and the remote path, which the streaming step does not know.
        return streamed;
    }
    download_log(Level::Info, "download complete",
                 {{"model_id", model_id},
                  {"r2_file_path", r2_file_path},
                  {"elapsed_ms", elapsed_ms(clock, started)}});
    return {};
}

// Fetches the URLs for several files in one call and downloads nothing. Unlike the single-file
// path, it leaves the logging of a refused or failed presign to its caller.
KindedResult<std::vector<PresignedUrlResponse>> presign_batch(
    DownloadContext& context, std::string_view model_id, const std::vector<std::string>& files) {
    const http::HttpClient client;
    // The content type is set here because send_with_bearer adds only the Authorization header,
    // placing it after this one.
    http::Request request{.method = http::Method::Post,
                          .headers = {{"Content-Type", "application/json"}},
                          .body = json::to_text(BatchPresignRequest{files})};
    auto answer = send_with_bearer(
        context, client,
        auth::cloud_url(context.state.config, fmt::format("/v1/models/{}/presign-batch", model_id)),
        std::move(request),
        [] { download_log(Level::Info, "batch presign 401, refreshing token and retrying"); });
    if (!answer) {
        return std::unexpected(unanswered_presign(
            answer.error(), "batch presign request failed: ", "batch presign retry failed: "));
    }
    if (answer->status == 403) return std::unexpected(std::string(DOWNLOAD_FORBIDDEN));
    if (!answer->is_success()) {
        return std::unexpected(refused_presign(
            "Batch presign error " + answer->status_text() + ": " + answer->body, answer->status));
    }
    // One unreadable element fails the whole batch, so the caller never gets a partial list.
    auto batch = read_batch_presign_response(answer->body);
    if (!batch) return std::unexpected(batch.error().display());
    return std::move(batch->urls);
}

}  // namespace tolvane::model_download
