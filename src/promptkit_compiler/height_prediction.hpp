#pragma once
// How tall a figure comes out, in percent of the frame height, for a shot's
// scale and framing. The interface mirrors this table so that changing a
// chip never waits for the native side; this is the value the mirror is
// tested against.

#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

// `interior` is the location's interior flag (false without a location); it
// and the scale matter only for a wide establishing shot.
float predict_height_pct(Scale scale, Framing framing, bool interior);

}  // namespace tolvane::promptkit
