/*
 * Maps how much of a scene is lit to a prop limit and to the sentence that explains it. The limits
 * are written out in both functions, so a changed cap needs its sentence changed too.
 */
#include "promptkit_compiler/prop_budget.hpp"

namespace tolvane::promptkit {

std::size_t prop_cap(LitFraction lit) {
    switch (lit) {
        case LitFraction::Most:
            return 8;
        case LitFraction::Some:
            return 5;
        case LitFraction::Minority:
            return 3;
    }
    // A value that no case names affords no props.
    return 0;
}

std::string_view lighting_text(LitFraction lit) {
    switch (lit) {
        case LitFraction::Most:
            return "Flat daylight, overcast, or a lit night city: up to 8 props, free-standing.";
        case LitFraction::Some:
            return "Single window, dawn or dusk: up to 5, spread across depth, most attached to "
                   "architecture.";
        case LitFraction::Minority:
            return "Candlelight, fog, backlit or silhouette: 3 at most, and only inside the lit "
                   "zone.";
    }
    return {};
}

}  // namespace tolvane::promptkit
