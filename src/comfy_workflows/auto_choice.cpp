/*
 * Narrows a list of candidates to those that can run with the inputs at hand, then leaves the
 * order among them to the shared ranking functions. Filtering comes before ranking, and the two
 * functions that return a single id check for an empty result in between, since front() needs an
 * element. The vectors are taken by value, so they can be filtered or sorted in place without
 * touching the caller's list.
 */
#include "comfy_workflows/auto_choice.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tolvane::imagegen::comfy {
namespace {

constexpr std::string_view NO_VIDEO_WORKFLOW =
    "No ComfyUI workflow can render video. Import a MiniMax H3 workflow, or restore the built-in "
    "templates.";

std::string video_fit_refusal(std::span<const Candidate> clips, const VideoNeeds& needs) {
    for (const std::string& frame : needs.frames) {
        const bool declared = std::ranges::any_of(clips, [&](const Candidate& c) {
            return std::ranges::find(c.frame_slots, frame) != c.frame_slots.end();
        });
        if (!declared) {
            return fmt::format(
                "No video workflow can take a {0} frame — import a MiniMax H3 workflow that "
                "declares tol:frame:{0}, or render without it.",
                frame);
        }
    }
    // Reached once each wanted frame is declared by at least one clip, which need not be the same
    // clip for all of them.
    if (needs.want_refs) {
        return "No video workflow can use this shot's references — import a MiniMax H3 "
               "reference-to-video workflow, or render without references.";
    }
    return std::string(NO_VIDEO_WORKFLOW);
}

}  // namespace

TextResult<std::string> auto_image_choice(std::vector<Candidate> still,
                                          std::span<const std::string> fillable) {
    // A count equal to the number of slots means that each one can be filled. With slots subject
    // and location and only subject fillable, the count is 1 of 2 and the candidate is erased.
    std::erase_if(still, [&](const Candidate& c) {
        return count_among(c.ref_slots, fillable) != c.ref_slots.size();
    });
    if (still.empty()) {
        return std::unexpected(
            "No ComfyUI workflow can run this generation — every workflow available declares a "
            "reference image this render doesn't have. Import a text-to-image workflow, or pin "
            "one in Settings → Models → ComfyUI.");
    }
    rank_image_candidates(still);
    return std::move(still.front().id);
}

std::vector<Candidate> compiled_candidate_order(std::vector<Candidate> still) {
    std::erase_if(still,
                  [](const Candidate& c) { return !c.ref_slots.empty() || c.family != "flux2"; });
    rank_image_candidates(still);
    return still;
}

TextResult<std::string> auto_video_choice(std::vector<Candidate> clips, const VideoNeeds& needs) {
    if (clips.empty()) return std::unexpected(std::string(NO_VIDEO_WORKFLOW));
    // Fitting clips are copied out because the refusal below still needs the full list.
    std::vector<Candidate> fitting;
    for (const Candidate& c : clips) {
        const bool frames_fit = count_among(needs.frames, c.frame_slots) == needs.frames.size();
        // One match is enough here, whereas a single unfillable slot rules out a still candidate.
        const bool refs_fit = !needs.want_refs || count_among(c.ref_slots, needs.fillable_refs) > 0;
        if (frames_fit && refs_fit) fitting.push_back(c);
    }
    if (fitting.empty()) return std::unexpected(video_fit_refusal(clips, needs));
    rank_video_candidates(fitting, needs);
    return std::move(fitting.front().id);
}

}  // namespace tolvane::imagegen::comfy
