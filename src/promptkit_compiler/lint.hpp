#pragma once
// The lint checks of the free text a user writes into the structured forms
// and that the compilers put into prompts. Findings are data: each check
// returns every finding it made (possibly none) and never fails; what a
// blocking finding does is the caller's business. Pure; any thread.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "promptkit_compiler/diagnostic.hpp"

namespace tolvane::promptkit {

// The seven general checks on one field's text, at most one finding per
// rule, in the order frame_fraction, value_bound_to_region, scale_adjective,
// quality_adjective, film_object_noun, count_language, crop_description.
// `field` is copied into every finding. Blank text finds nothing.
std::vector<Diagnostic> lint_field(std::string_view field, std::string_view text);

// Per garment, in list order: the period check, then the general checks,
// all under the field "garments".
std::vector<Diagnostic> lint_garments(std::span<const std::string> garments);

// The general checks, then the blocking bounded-location check, under the
// field "terrain_noun".
std::vector<Diagnostic> lint_terrain_noun(std::string_view text);

// The numeric-age check (matching the whole text as written), then the
// general checks, under the field "age_markers".
std::vector<Diagnostic> lint_age_markers(std::string_view text);

// The one check the form calls for the field `field_key` of the section
// `section_id` as the user types (exact, case-sensitive names): a
// character's age markers and garment rows and a location's terrain noun
// have checks of their own; every other field gets the general checks.
std::vector<Diagnostic> lint_form_field(std::string_view section_id, std::string_view field_key,
                                        std::string_view text);

}  // namespace tolvane::promptkit
