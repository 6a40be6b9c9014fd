#pragma once
// How many props a place can carry: naming a prop obliges the model to light
// it, so the darker the scene the fewer props it affords. The shot compiler
// and the location plate keep the same caps.

#include <cstddef>
#include <string_view>

#include "promptkit_compiler/location.hpp"

namespace tolvane::promptkit {

// Most 8, some 5, minority 3.
std::size_t prop_cap(LitFraction lit);

// The sentence that explains the cap ("Flat daylight, overcast, or a lit
// night city: up to 8 props, free-standing.").
std::string_view lighting_text(LitFraction lit);

}  // namespace tolvane::promptkit
