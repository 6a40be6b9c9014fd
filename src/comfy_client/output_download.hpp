#pragma once
// Downloading the file a finished prompt saved (GET /view with filename,
// subfolder and type), refused once it grows past the cap of its kind so a
// runaway output cannot fill memory: 256 MiB for a still, 1 GiB for a clip.
//
// download_output errors: the server's transport failures; "ComfyUI /view
// answered {status} for '{filename}'"; "ComfyUI's output '{filename}' is
// larger than {cap}, the most Tolvane downloads for a {still|clip}, so it was
// not downloaded."
//
// download_render_output, the render's own wording: "ComfyUI image download
// failed: {error}" when no answer came (of the kind unavailable, with the
// server's record), "ComfyUI image download failed for
// {filename} ({status})" for a status outside 200 to 299, "ComfyUI image
// download was truncated: {error}" when the body broke off, and the cap
// sentence above.
// Threads: any; blocking, within the transfer limit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

enum class OutputKind { Still, Clip };

struct OutputCaps {
    std::uint64_t still = std::uint64_t{256} << 20;
    std::uint64_t clip = std::uint64_t{1} << 30;
};

struct OutputFile {
    std::string filename;
    std::string subfolder;
    std::string type;
};

// A status outside 200 to 299; the error page itself is not kept.
struct OutputRefused {
    int status = 0;
};
struct OutputTooLarge {
    std::uint64_t cap = 0;
};
// No answer or a body that broke off (the client's failure), a refusal, or a
// file past the cap of its kind.
using OutputFailure = std::variant<http::HttpError, OutputRefused, OutputTooLarge>;

std::expected<std::string, OutputFailure> fetch_output(const ComfyServer& server,
                                                       const OutputFile& file, OutputKind kind,
                                                       OutputCaps caps = {});

KindedResult<std::string> download_output(const ComfyServer& server, const OutputFile& file,
                                          OutputKind kind, OutputCaps caps = {});

KindedResult<std::string> download_render_output(const ComfyServer& server, const OutputFile& file,
                                                 OutputKind kind, OutputCaps caps = {});

// "256 MiB", "1 GiB", "4 KiB" or "{n} bytes": the largest binary unit that
// divides the size.
std::string size_text(std::uint64_t bytes);

}  // namespace tolvane::imagegen::comfy
