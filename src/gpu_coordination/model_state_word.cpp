/*
 * Trims and lower-cases the word, then looks it up in a small fixed table; a word missing from the
 * table stays undecided and the caller chooses.
 */
#include "gpu_coordination/model_state_word.hpp"

#include <array>
#include <string>
#include <utility>

#include "infra/unicode_space.hpp"

namespace tolvane::gpu_coordination {
namespace {

// Entries must be lower-case, since only the incoming word is lowered before the comparison.
constexpr std::array<std::pair<std::string_view, Residency>, 7> WORDS{{
    {"awake", Residency::Yes},
    {"starting", Residency::Yes},
    {"waking", Residency::Yes},
    {"asleep", Residency::No},
    {"sleeping", Residency::No},
    {"stopping", Residency::No},
    {"failed", Residency::No},
}};

}  // namespace

std::optional<Residency> classify_model_state_word(std::string_view word) {
    std::string lowered(trim_unicode_space(word));
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& [known, residency] : WORDS) {
        if (lowered == known) return residency;
    }
    return std::nullopt;
}

}  // namespace tolvane::gpu_coordination
