#pragma once
// The candidates AUTO selection ranks, and their orders. Built from the
// library listing (imports first, then the built-ins in registry order);
// every sort is stable, and a selection takes the first acceptable candidate.
//
// Pure; any thread.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "comfy_client/records.hpp"

namespace tolvane::imagegen::comfy {

struct Candidate {
    bool builtin = false;
    // For a built-in, how many built-in candidates come before it in the
    // listing (registry order); 0 for an import.
    std::size_t builtin_position = 0;
    std::string id;
    std::vector<std::string> ref_slots;
    // Empty for every still candidate.
    std::vector<std::string> frame_slots;
    std::string created_at;
    std::string family;
};

// What a clip render brings to the video order.
struct VideoNeeds {
    // The keyframes it supplies, "first" before "last".
    std::span<const std::string> frames;
    bool want_refs = false;
    // The reference slots its references can fill.
    std::span<const std::string> fillable_refs;
};

// Still-image candidates, in listing order: every workflow whose output is
// not video and that declares no keyframe slot.
std::vector<Candidate> candidates(std::span<const ComfyWorkflowInfo> workflows);

// Clip candidates, in listing order: the video workflows of the MiniMax H3
// family. Never overlaps the still candidates.
std::vector<Candidate> video_candidates(std::span<const ComfyWorkflowInfo> workflows);

// More reference slots first, then imports before built-ins, built-ins by
// registry position, imports newest first, and the id ascending. With equal
// slot counts (slot-less candidates of a compiled shot) this is the order
// without its first key.
void rank_image_candidates(std::vector<Candidate>& ranked);

// With keyframes, more of them declared first; with references, more of them
// fillable first; then fewer slots left unfilled; then imports before
// built-ins, built-ins by registry position, imports newest first, the id.
void rank_video_candidates(std::vector<Candidate>& ranked, const VideoNeeds& needs);

// How many of `slots` are among `available`.
std::size_t count_among(std::span<const std::string> slots, std::span<const std::string> available);

}  // namespace tolvane::imagegen::comfy
