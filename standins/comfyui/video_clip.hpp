#pragma once
// The clips the stand-in's video save node writes: real MP4 files of one grey
// picture held for `frames` frames at 24 per second, the size and length the
// graph's video node asks for, encoded by tolvane-ffmpeg beside the running
// program. Each shape is encoded once and kept while the process runs.
//
// Errors (one text): "could not run ffmpeg for the clip: {reason}", "ffmpeg
// could not encode the clip: {its error output}" and the reading of the
// encoded file. Blocking (a child process). Threads: any.

#include <compare>
#include <cstdint>
#include <string>

#include "comfyui/prompt_graph.hpp"
#include "infra/result.hpp"

namespace tolvane::standins::comfyui {

struct ClipShape {
    std::uint32_t width = 64;
    std::uint32_t height = 64;
    std::uint32_t frames = 24;

    auto operator<=>(const ClipShape&) const = default;
};

// The width, height and length of the graph's first node with a `length`
// input (the video latent); the defaults where it gives none.
ClipShape clip_shape_of(const PromptGraph& graph);

TextResult<std::string> clip_mp4(const ClipShape& shape);

}  // namespace tolvane::standins::comfyui
