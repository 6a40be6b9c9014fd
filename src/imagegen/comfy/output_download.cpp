/*
 * Fetches one saved output through the server's /view route into memory, counting bytes as they
 * arrive so that an oversized file is cut off mid-transfer. size_text words the cap for the
 * refusal message.
 */
#include "imagegen/comfy/output_download.hpp"

#include <fmt/format.h>

#include "imagegen/comfy/reference_upload.hpp"

namespace tolvane::imagegen::comfy {

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t KIB = 1024;
    // Zero divides evenly by every unit, so each test excludes it and it reads "0 bytes". A size
    // of 1536 MiB is not a whole number of GiB and comes out as "1536 MiB".
    if (bytes != 0 && bytes % (KIB * KIB * KIB) == 0) {
        return fmt::format("{} GiB", bytes / (KIB * KIB * KIB));
    }
    if (bytes != 0 && bytes % (KIB * KIB) == 0) return fmt::format("{} MiB", bytes / (KIB * KIB));
    if (bytes != 0 && bytes % KIB == 0) return fmt::format("{} KiB", bytes / KIB);
    return fmt::format("{} bytes", bytes);
}

TextResult<std::string> download_output(const ComfyServer& server, const OutputFile& file,
                                        OutputKind kind, OutputCaps caps) {
    const std::uint64_t cap = kind == OutputKind::Still ? caps.still : caps.clip;
    const std::string target = "/view?filename=" + form_encode(file.filename) +
                               "&subfolder=" + form_encode(file.subfolder) +
                               "&type=" + form_encode(file.type);
    std::string bytes;
    bool too_large = false;
    const auto answer = server.send_streaming(
        {.url = target}, Limit::Transfer,
        [&](const http::Response& head, std::string_view chunk) {
            // An error page is not kept: its status alone makes the message.
            if (!head.is_success()) return http::StreamControl::Continue;
            // Tested before the append, so the buffer never holds more than the cap; a file of
            // exactly cap bytes is still accepted.
            if (bytes.size() + chunk.size() > cap) {
                too_large = true;
                return http::StreamControl::Abort;
            }
            bytes.append(chunk);
            return http::StreamControl::Continue;
        });
    // Looked at before the answer itself, because the abort came from the callback above and the
    // cap message must win over whatever the cut transfer reports.
    if (too_large) {
        return std::unexpected(fmt::format(
            "ComfyUI's output '{}' is larger than {}, the most Tolvane downloads for a {}, so it "
            "was not downloaded.",
            file.filename, size_text(cap), kind == OutputKind::Still ? "still" : "clip"));
    }
    if (!answer) return std::unexpected(answer.error());
    if (!answer->is_success()) {
        return std::unexpected(fmt::format("ComfyUI /view answered {} for '{}'",
                                           answer->status_text(), file.filename));
    }
    return bytes;
}

}  // namespace tolvane::imagegen::comfy
