#pragma once
// The encoder options of one export once their defaults and clamps are
// applied: even frame sizes of at least 2 (the output is 4:2:0), 1 to 120
// frames a second, a silent shot held at least 0.1 s.
// Cannot fail. Threads: any.

#include <cstdint>
#include <optional>
#include <string>

#include "export/records.hpp"

namespace tolvane::export_::video {

struct ResolvedVideoOptions {
    std::uint32_t width = 1920;
    std::uint32_t height = 1080;
    std::uint32_t fps = 30;
    double default_shot_secs = 4.0;
    // None: the best H.264 encoder the sidecar offers.
    std::optional<std::string> video_codec;
    std::string audio_codec = "aac";
};

ResolvedVideoOptions resolve_options(const std::optional<VideoExportOptions>& options);

}  // namespace tolvane::export_::video
