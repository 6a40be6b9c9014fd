#pragma once
// The Fountain screenplay parser: a fixed, line-based subset of Fountain.
// Emphasis, centered text, lyrics and boneyard comments are not interpreted
// (their lines are action like any other text); dual dialogue is only flagged
// on the cue. Pure and total: any line no rule claims is action. Any thread.

#include <string_view>

#include "documents/fountain_elements.hpp"

namespace tolvane::documents::fountain {

FountainScript parse_fountain(std::string_view text);

}  // namespace tolvane::documents::fountain
