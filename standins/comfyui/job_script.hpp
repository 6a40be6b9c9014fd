#pragma once
// How a queued prompt's job goes: how many sampler steps it reports, how long
// each takes, whether it waits for the test at a step, what its outputs hold,
// and how it ends. A job that fails or is interrupted by its script does so at
// its first sampler node (its last node when it has none), right after that
// node starts.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "comfyui/png_image.hpp"

namespace tolvane::standins::comfyui {

enum class JobEnd { Success, ExecutionError, Interrupted };

struct JobScript {
    JobEnd end = JobEnd::Success;
    // Progress steps of a sampler; 0: its own `steps` input, 20 when it has none.
    std::uint32_t steps = 0;
    std::chrono::milliseconds step_delay{0};
    // After sending this progress step the job waits until the test releases it
    // (JobEngine::release) or an interrupt arrives.
    std::optional<std::uint32_t> hold_after_step;
    std::string exception_message = "Allocation on device";
    std::string exception_type = "torch.OutOfMemoryError";
    OutputSize output = OutputSize::Small;
    // What every output node of the job saves in place of its seeded picture
    // or clip (a clip a test made, say).
    std::optional<std::string> output_bytes;
    // The video save node writes the seeded picture under its clip's .mp4 name,
    // as a workflow whose video node saved a single still would.
    bool still_as_clip = false;
    // The job tells its client nothing (a socket gone quiet without closing):
    // only the queue and the history show how it went.
    bool silent = false;
};

}  // namespace tolvane::standins::comfyui
