#include "promptkit_compiler/render_size.hpp"

#include <array>

namespace tolvane::promptkit {
namespace {

// Indexed by the aspect's declaration index.
constexpr std::array<RenderSize, 6> FINAL = {{
    {1920, 800},   // cinema
    {1920, 1088},  // screen
    {1920, 1280},  // landscape
    {1280, 1920},  // poster
    {1280, 1600},  // plate
    {1280, 1280},  // square
}};

constexpr std::array<RenderSize, 6> DRAFT = {{
    {1536, 640},
    {1536, 864},
    {1536, 1024},
    {1024, 1536},
    {1024, 1280},
    {1024, 1024},
}};

}  // namespace

RenderSize aspect_size(Aspect aspect, Quality quality) {
    const auto& table = quality == Quality::Final ? FINAL : DRAFT;
    return table[static_cast<std::size_t>(aspect)];
}

}  // namespace tolvane::promptkit
