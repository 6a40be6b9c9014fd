#pragma once
// Downloading the file a finished prompt saved (GET /view with filename,
// subfolder and type), refused once it grows past the cap of its kind so a
// runaway output cannot fill memory: 256 MiB for a still, 1 GiB for a clip.
//
// Errors: the server's transport sentences; "ComfyUI /view answered {status}
// for '{filename}'"; "ComfyUI's output '{filename}' is larger than {cap},
// the most Tolvane downloads for a {still|clip}, so it was not downloaded."
// Threads: any; blocking, within the transfer limit.

#include <cstdint>
#include <string>
#include <string_view>

#include "imagegen/comfy/comfy_server.hpp"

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

TextResult<std::string> download_output(const ComfyServer& server, const OutputFile& file,
                                        OutputKind kind, OutputCaps caps = {});

// "256 MiB", "1 GiB", "4 KiB" or "{n} bytes": the largest binary unit that
// divides the size.
std::string size_text(std::uint64_t bytes);

}  // namespace tolvane::imagegen::comfy
