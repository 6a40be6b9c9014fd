/*
 * Downloads one model file in two exchanges: a GET with the bearer token whose answer yields a
 * URL, then a stream of that URL into a temporary file that one rename turns into the destination.
 * The destination is resolved and its folders created between the two, so a refused path costs no
 * transfer. One progress record lives for the whole call; the receive hooks update it and pass it
 * to the caller after each written piece. A failed stream comes back as a step and a text, which
 * the helpers here turn into the message and kind of the rejection.
 */
#include "model_download/single_file_download.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "auth/cloud_request.hpp"
#include "model_download/bearer_request.hpp"
#include "model_download/destination.hpp"
#include "model_download/presign_response.hpp"
#include "model_download/receive_to_file.hpp"

namespace tolvane::model_download {

namespace {

std::string stream_failure_text(const ReceiveFailure& failure) {
    switch (failure.step) {
        case ReceiveStep::Request:
            return "Failed to start R2 download: " + failure.text;
        case ReceiveStep::Status:
            return "R2 returned " + failure.text;
        case ReceiveStep::Create:
            return "Failed to create temp file: " + failure.text;
        // A short body reads, for example, "Stream error: received 10 of 20 bytes".
        case ReceiveStep::Chunk:
        case ReceiveStep::Length:
            return "Stream error: " + failure.text;
        case ReceiveStep::Write:
            return "Write error: " + failure.text;
        case ReceiveStep::Checksum:
            return "Checksum mismatch: " + failure.text;
        case ReceiveStep::Flush:
            return "Flush error: " + failure.text;
        case ReceiveStep::Rename:
            return "Failed to finalize download: " + failure.text;
        case ReceiveStep::Abandoned:
            return "Download abandoned";
    }
    // Reached only by a value outside the enumerators; without a default case, compiler warnings
    // can point out a step that was added but not handled.
    return failure.text;
}

// A file URL that gave no answer did not reach the cloud's model store; a
// step the operating system refused keeps its error.
Rejection stream_failure(const ReceiveFailure& failure) {
    std::string text = stream_failure_text(failure);
    if (failure.step == ReceiveStep::Request) return auth::cloud_unreachable(std::move(text));
    return Rejection::os_failure(std::move(text), failure.os_error);
}

}  // namespace

std::uint8_t whole_percent(std::uint64_t downloaded, std::uint64_t total) {
    // Keeps 0 ÷ 0 from giving a NaN, whose conversion to an integer is undefined.
    if (total == 0) return 0;
    const double percent = static_cast<double>(downloaded) / static_cast<double>(total) * 100.0;
    // The cap comes before the cast because a body longer than its Content-Length would exceed
    // 100: 300 of 100 bytes gives 100. Below that the fraction is cut, so 199 of 200 gives 99.
    return static_cast<std::uint8_t>(std::min(100.0, percent));
}

KindedResult<void> download_single_model_file(DownloadContext& context, std::string_view model_id,
                                              std::string_view file_path,
                                              std::string_view dest_path,
                                              const ProgressReport& report) {
    const http::HttpClient client;
    auto answer = send_with_bearer(
        context, client,
        auth::cloud_url(context.state.config, fmt::format("/v1/models/{}/{}", model_id, file_path)),
        {.method = http::Method::Get}, [] {});
    if (!answer) {
        constexpr std::string_view UNREACHED = "Failed to reach cloud server: ";
        return std::unexpected(unanswered_presign(answer.error(), UNREACHED, UNREACHED));
    }
    if (!answer->is_success()) {
        return std::unexpected(refused_presign(
            "Server error " + answer->status_text() + ": " + answer->body, answer->status));
    }
    auto presigned = read_presigned_url_response(answer->body);
    if (!presigned)
        return std::unexpected("Invalid presign response: " + presigned.error().display());

    // Must precede the folder creation, or a refused path could still leave new folders outside
    // `ckpt`.
    const auto dest = TRY(resolve_download_destination(ckpt_dir(context.places.app_dir),
                                                       std::filesystem::path(dest_path)));
    std::error_code error;
    std::filesystem::create_directories(dest.parent_path(), error);
    // The error code decides, not the returned bool, which is also false when the folders already
    // exist.
    if (error) {
        return std::unexpected(Rejection::refused_by_os("Failed to create directories: ", error));
    }

    // The hooks capture this record by reference, which holds because the receive call blocks
    // until the stream is over. An empty body triggers no report.
    ModelDownloadProgress progress{std::string(model_id), std::string(file_path)};
    ReceiveHooks hooks{
        .on_started = [&](std::uint64_t total) { progress.total = total; },
        .on_written =
            [&](std::uint64_t downloaded, std::uint64_t total) {
                progress.downloaded = downloaded;
                progress.percent = whole_percent(downloaded, total);
                if (report) report(progress);
            },
    };
    ReceivePlan plan{.url = presigned->url,
                     .sha256 = presigned->sha256,
                     .temporary = appended_temp(dest),
                     .destination = dest,
                     .stall_timeout = context.stall_timeout,
                     .stop = context.stop};
    auto received = receive_to_file(plan, hooks);
    if (!received) return std::unexpected(stream_failure(received.error()));
    return {};
}

}  // namespace tolvane::model_download
