/*
 * Returns each built-in look as a fresh value, so a caller can fill in its copy without altering
 * what the next call gives.
 */
#include "promptkit_compiler/style_presets.hpp"

#include <optional>

namespace tolvane::promptkit {

// Filled by position: the two empty strings are palette and light logic, so reordering
// StyleBible's fields would misplace them.
StyleBible preset_shonen_manga() {
    return {
        "colour illustration on paper with black ink linework and flat cell-shaded colours, "
        "bold clean outlines in the manner of classic 1980s-1990s shonen manga, minimal "
        "gradients",
        "", "", std::nullopt, Aspect::Screen};
}

StyleBible preset_cinematic_concept_art() {
    return {
        "production concept painting for film, digital painting over a tonal underpainting "
        "with hard drawn ink linework laid on top, coarse canvas tooth and speckled grain "
        "over the whole frame",
        "", "", std::nullopt, Aspect::Cinema};
}

}  // namespace tolvane::promptkit
