/*
 * Gives final quality its own settings and any other value draft's.
 */
#include "promptkit_compiler/quality_settings.hpp"

namespace tolvane::promptkit {

QualitySettings quality_settings(Quality quality) {
    if (quality == Quality::Final) return {20, false};
    return {8, true};
}

}  // namespace tolvane::promptkit
