#pragma once
// How a render tells the interface where it is: one "comfy-progress" event
// per stage change or socket message, sent from the render's own task in
// order. The typed events rank above this module, so the set-up hook installs
// the emitter that reaches them; until it does, and whenever it fails, the
// event is dropped (DEBUG line, target "comfy"): a render never fails or
// waits because nobody is watching.
//
// Threads: any; installing and emitting may race safely.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "comfy_client/records.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// Whose render it is: exactly one of the two target ids is set.
struct ProgressTarget {
    std::string generation_id;
    std::optional<std::string> shot_id;
    std::optional<std::string> asset_version_id;
    bool video = false;
};

struct ProgressDetail {
    std::optional<std::string> message;
    std::optional<std::uint32_t> step;
    std::optional<std::uint32_t> total_steps;
    std::optional<std::uint32_t> queue_position;
};

// Where a render's stages go: emit_progress for a real render, a recorder in tests.
using ProgressRelay = std::function<void(std::string_view stage, const ProgressDetail& detail)>;

using ProgressEmitter = std::function<TextResult<void>(const ComfyProgress& progress)>;

// Replaces the emitter; an empty one drops events again.
void set_progress_emitter(ProgressEmitter emitter);

// `kind` is "video" for a clip and absent otherwise.
ComfyProgress progress_record(const ProgressTarget& target, std::string_view stage,
                              const ProgressDetail& detail);

void emit_progress(const ProgressTarget& target, std::string_view stage,
                   const ProgressDetail& detail);

// The relay that emits every stage of `target`'s render.
ProgressRelay progress_relay(ProgressTarget target);

}  // namespace tolvane::imagegen::comfy
