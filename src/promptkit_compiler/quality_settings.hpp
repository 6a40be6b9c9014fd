#pragma once
// The sampler settings of each render quality: draft explores fast with the
// turbo adapter on, final takes more steps with it bypassed.

#include <cstdint>

#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

struct QualitySettings {
    std::uint32_t steps = 0;
    bool turbo = false;
};

// Draft: 8 steps, turbo on; final: 20 steps, turbo off.
QualitySettings quality_settings(Quality quality);

}  // namespace tolvane::promptkit
