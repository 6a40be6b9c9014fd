/*
 * Downloads a saved file into memory through `/view` while enforcing a size cap, and words the
 * failures for two kinds of caller. One shared fetch does the streaming and returns either the
 * bytes or a typed failure. The two public downloads call it with the same arguments and differ
 * only in how they turn that failure into a sentence. Keeping the failure typed until then lets
 * the render path tell no answer, a refusal and a broken-off body apart.
 */
#include "comfy_client/output_download.hpp"

#include <fmt/format.h>

#include <type_traits>
#include <variant>

#include "comfy_client/reference_upload.hpp"
#include "infra/http/status_text.hpp"

namespace tolvane::imagegen::comfy {
namespace {

std::string too_large_sentence(const OutputFile& file, OutputKind kind, std::uint64_t cap) {
    return fmt::format(
        "ComfyUI's output '{}' is larger than {}, the most Tolvane downloads for a {}, so it "
        "was not downloaded.",
        file.filename, size_text(cap), kind == OutputKind::Still ? "still" : "clip");
}

}  // namespace

// Tries the units from largest to smallest and takes one only when it divides evenly, so nothing
// is rounded: 268435456 gives "256 MiB", 1.5 GiB gives "1536 MiB" and 1536 gives "1536 bytes".
// Zero is divisible by every unit, hence the test that sends it to "0 bytes".
std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t KIB = 1024;
    if (bytes != 0 && bytes % (KIB * KIB * KIB) == 0) {
        return fmt::format("{} GiB", bytes / (KIB * KIB * KIB));
    }
    if (bytes != 0 && bytes % (KIB * KIB) == 0) return fmt::format("{} MiB", bytes / (KIB * KIB));
    if (bytes != 0 && bytes % KIB == 0) return fmt::format("{} KiB", bytes / KIB);
    return fmt::format("{} bytes", bytes);
}

// The body gathers in a local string, and each failure returns before it is handed out, so a
// caller never sees a partial file.
std::expected<std::string, OutputFailure> fetch_output(const ComfyServer& server,
                                                       const OutputFile& file, OutputKind kind,
                                                       OutputCaps caps) {
    const std::uint64_t cap = kind == OutputKind::Still ? caps.still : caps.clip;
    // Each value is encoded separately, so an "&" or "=" in a file name cannot start another query
    // parameter.
    const std::string target = "/view?filename=" + form_encode(file.filename) +
                               "&subfolder=" + form_encode(file.subfolder) +
                               "&type=" + form_encode(file.type);
    std::string bytes;
    bool too_large = false;
    const auto answer = server.stream({.url = target}, Limit::Transfer,
                                      [&](const http::Response& head, std::string_view chunk) {
                                          // An error page is not kept: its status alone makes the
                                          // message.
                                          if (!head.is_success())
                                              return http::StreamControl::Continue;
                                          // Checked before appending, so the buffer never holds
                                          // more than `cap` bytes, and a file of exactly that size
                                          // passes. With a cap of 10 and 8 bytes held, a chunk of
                                          // 2 is kept and a chunk of 3 aborts.
                                          if (bytes.size() + chunk.size() > cap) {
                                              too_large = true;
                                              return http::StreamControl::Abort;
                                          }
                                          bytes.append(chunk);
                                          return http::StreamControl::Continue;
                                      });
    // Goes first because the abort came from the callback above: whatever the stream reports for
    // it, the caller must hear about the size.
    if (too_large) return std::unexpected(OutputTooLarge{cap});
    if (!answer) return std::unexpected(answer.error());
    if (!answer->is_success()) return std::unexpected(OutputRefused{answer->status});
    return bytes;
}

KindedResult<std::string> download_output(const ComfyServer& server, const OutputFile& file,
                                          OutputKind kind, OutputCaps caps) {
    auto bytes = fetch_output(server, file, kind, caps);
    if (bytes) return std::move(*bytes);
    // The visitor names Rejection as its return type because the branches yield different types,
    // and std::visit needs a single one.
    return std::unexpected(std::visit(
        [&](const auto& failure) -> Rejection {
            using Failure = std::decay_t<decltype(failure)>;
            if constexpr (std::is_same_v<Failure, http::HttpError>) {
                return server.transport_failure(failure, Limit::Transfer);
            } else if constexpr (std::is_same_v<Failure, OutputRefused>) {
                return fmt::format("ComfyUI /view answered {} for '{}'",
                                   http::status_text(failure.status), file.filename);
            } else {
                return too_large_sentence(file, kind, failure.cap);
            }
        },
        bytes.error()));
}

KindedResult<std::string> download_render_output(const ComfyServer& server, const OutputFile& file,
                                                 OutputKind kind, OutputCaps caps) {
    auto bytes = fetch_output(server, file, kind, caps);
    if (bytes) return std::move(*bytes);
    // Shared by two branches, so a refusal reads the same whether its error page arrived whole or
    // broke off.
    const auto refused = [&](int status) {
        return fmt::format("ComfyUI image download failed for {} ({})", file.filename,
                           http::status_text(status));
    };
    return std::unexpected(std::visit(
        [&](const auto& failure) -> Rejection {
            using Failure = std::decay_t<decltype(failure)>;
            if constexpr (std::is_same_v<Failure, http::HttpError>) {
                // Zero stands for no status received, so this must precede the range test below,
                // which would report it as a refusal with status 0.
                if (failure.answered_status == 0) {
                    return server.unreachable("ComfyUI image download failed: " + failure.message);
                }
                // The server answered; an error page that broke off is still a refusal.
                if (failure.answered_status < 200 || failure.answered_status > 299) {
                    return refused(failure.answered_status);
                }
                // Reached only with a status from 200 to 299: the answer began well and the body
                // then failed, for example a 200 cut off halfway.
                return "ComfyUI image download was truncated: " + failure.message;
            } else if constexpr (std::is_same_v<Failure, OutputRefused>) {
                return refused(failure.status);
            } else {
                return too_large_sentence(file, kind, failure.cap);
            }
        },
        bytes.error()));
}

}  // namespace tolvane::imagegen::comfy
