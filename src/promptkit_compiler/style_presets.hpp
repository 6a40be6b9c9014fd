#pragma once
// The two built-in starting points for a project's style bible. A preset
// fills only the medium and the aspect: the palette and the light logic are
// the project's own to write.

#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

StyleBible preset_shonen_manga();
StyleBible preset_cinematic_concept_art();

}  // namespace tolvane::promptkit
