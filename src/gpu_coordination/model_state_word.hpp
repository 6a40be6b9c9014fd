#pragma once
// Whether a model a backend lists holds its share of the card, read from the
// backend's own lifecycle word. Model-swapping servers list models that sleep
// on a sliver of VRAM beside the ones that serve; stock servers send no word
// and list only resident models.
//
// Pure; any thread.

#include <optional>
#include <string_view>

namespace tolvane::gpu_coordination {

enum class Residency {
    // Holding its VRAM, or claiming it: "awake", "starting", "waking".
    Yes,
    // Holding little or nothing: "asleep", "sleeping", "stopping", "failed".
    No,
};

// The word trimmed and ASCII lower-cased; none for a blank or unknown word.
std::optional<Residency> classify_model_state_word(std::string_view word);

}  // namespace tolvane::gpu_coordination
