#pragma once
// Rebuilds the index from the shipped words plus one project's words, each
// project word ranked PROJECT_WORD_BOOST + its count so that it outranks the
// shipped words below that frequency. The shipped list never changes, so a
// rebuild for another project replaces the previous project's words. The new
// index is built without a lock and swapped in; lookups use the old one
// meanwhile, and of two rebuilds at once the later swap wins.
//
// Errors: project_words' "failed to get handles: {}".
// Threads: any thread; blocking.

#include <cstdint>
#include <ostream>
#include <string_view>

#include "autocomplete/autocomplete_state.hpp"
#include "infra/result.hpp"

namespace tolvane::autocomplete {

inline constexpr std::uint64_t PROJECT_WORD_BOOST = 10'000'000'000;

TextResult<void> rebuild_for_project(AutocompleteState& state, std::string_view project_id,
                                     std::ostream& err);

}  // namespace tolvane::autocomplete
