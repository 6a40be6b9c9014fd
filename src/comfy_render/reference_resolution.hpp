#pragma once
// Which of a render's reference pictures fill which of the reference slots
// its workflow declares. A role names its slot as ref_slots_for_roles says
// (the first reference naming a slot keeps it); slots are walked in the
// declared (canonical) order.
//
// resolve_references error: "Workflow requires a {slot} reference this
// {shot|asset version} doesn't have", for the first declared slot nothing
// fills. Pure; any thread.

#include <span>
#include <string>
#include <vector>

#include "comfy_render/render_request.hpp"
#include "comfy_workflows/tags.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// Every declared slot filled, or the sentence naming the first that is not.
TextResult<std::vector<SlotReference>> resolve_references(std::span<const std::string> declared,
                                                          std::span<const std::string> roles,
                                                          TargetKind target);

// The declared slots some reference fills; the others are left for pruning.
std::vector<SlotReference> resolve_video_references(std::span<const std::string> declared,
                                                    std::span<const std::string> roles);

}  // namespace tolvane::imagegen::comfy
