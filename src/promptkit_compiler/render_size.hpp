#pragma once
// The render size of every frame shape at both quality tiers: fixed table
// values, each a multiple of 16, not computed from the ratio (screen renders
// 1088 high at final, not 1080).

#include <cstdint>

#include "promptkit_compiler/aspect.hpp"
#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

struct RenderSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const RenderSize&, const RenderSize&) = default;
};

RenderSize aspect_size(Aspect aspect, Quality quality);

}  // namespace tolvane::promptkit
