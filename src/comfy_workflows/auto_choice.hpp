#pragma once
// AUTO: which candidate a render without a pin takes, or the sentence that
// says why none fits. Candidates come from the library listing in order.
//
// Pure; any thread.

#include <span>
#include <string>
#include <vector>

#include "comfy_workflows/workflow_candidates.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// The id of the best-ranked still candidate whose every reference slot is
// among `fillable` (a slot-less one always fits). Error: "No ComfyUI workflow
// can run this generation — …" when none fits.
TextResult<std::string> auto_image_choice(std::vector<Candidate> still,
                                          std::span<const std::string> fillable);

// The slot-less FLUX.2 candidates in the order a compiled render tries them.
std::vector<Candidate> compiled_candidate_order(std::vector<Candidate> still);

// The id of the best-ranked clip candidate that takes every keyframe of the
// render and, when references are wanted, fills at least one of its
// reference slots. Errors: "No ComfyUI workflow can render video. …" when
// there is no clip candidate; when none fits, the first that applies of "No
// video workflow can take a {frame} frame — …" (a keyframe nothing
// declares), "No video workflow can use this shot's references — …", and
// the no-video sentence.
TextResult<std::string> auto_video_choice(std::vector<Candidate> clips, const VideoNeeds& needs);

}  // namespace tolvane::imagegen::comfy
