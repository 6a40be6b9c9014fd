#pragma once
// What a shot clip's render is made of, checked and resolved before its row
// exists: the trimmed prompt, the keyframes (a still of the same project:
// rendered, with its file), the shot's references the chosen workflow has
// slots for, the video workflow, the tier's sampling, the canvas shaped like
// the first frame, the frame count on the grid and the seed. Nothing is
// written, so a refusal leaves no trace.
//
// Errors, the first met, in this order:
// - InvalidInput "prompt is empty — describe the motion and camera move this
//   clip should show" (before the database is read);
// - load_shot_bindings' errors; DatabaseError "shot does not belong to this
//   project";
// - without textOnly: InvalidInput "pick a still for this shot first, or
//   render text-to-video" when no first frame is given and the shot has no
//   chosen still; for the first and then the last frame, InvalidInput "the
//   {which} frame image is not in this project — pick another still" / "… is
//   not rendered yet — wait for it, or pick another still" / "… has no file
//   on disk — pick another still", IoError "{which} frame image could not be
//   read ({error}) — pick another still" (also for a header that does not
//   read);
// - gather_shot_references' errors (useReferences only);
// - the video workflow selection's refusal sentence as InvalidInput, and
//   InvalidInput "Video renders run on your ComfyUI — enable it in Settings →
//   Models." when ComfyUI is off or has no address.
//
// Blocking (files, image headers, the workflow library): for the blocking
// pool, on the connection's thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "comfy_workflows/workflow_selection.hpp"
#include "imagegen/shot_reference.hpp"
#include "imagegen/tier_sampling.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

// A still a clip starts from or lands on, as sent.
struct VideoKeyframe {
    std::string generation_id;
    std::string png;
    // From the file's header, so the canvas follows the picture really sent.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct VideoRenderPlan {
    comfy::SelectedWorkflow workflow;
    // Only those the workflow declares a slot for; their number is refs_used.
    std::vector<ShotReference> references;
    TierSampling sampling;
    std::string prompt;
    std::optional<VideoKeyframe> first_frame;
    std::optional<VideoKeyframe> last_frame;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t frames = 0;
    double duration_secs = 0.0;
    std::int64_t seed = 0;
    bool final_tier = false;
};

// `app_dir` holds the ComfyUI settings and the workflow library.
Result<VideoRenderPlan> prepare_shot_video(storyboard::StoryboardDb& db,
                                           const storyboard::GenerateShotVideoInput& input,
                                           const std::filesystem::path& app_dir);

}  // namespace tolvane::imagegen
