#include "promptkit_compiler/height_prediction.hpp"

#include <array>
#include <cstddef>

namespace tolvane::promptkit {
namespace {

// By scale, speck to dominant. Outdoors figures land lower and vary far more
// between seeds, so the exterior row is lower at every rung but distant.
constexpr std::array<float, 5> WIDE_EXTERIOR = {7, 21, 45, 52.5f, 52.5f};
constexpr std::array<float, 5> WIDE_INTERIOR = {9, 20, 52.5f, 59, 59};

}  // namespace

float predict_height_pct(Scale scale, Framing framing, bool interior) {
    switch (framing) {
        case Framing::WideEstablishing:
            return (interior ? WIDE_INTERIOR : WIDE_EXTERIOR)[static_cast<std::size_t>(scale)];
        case Framing::ThirdPerson:
        case Framing::OverShoulder:
            return 82.5f;
        case Framing::Pov:
            return 42.5f;
        case Framing::CloseTwoShot:
        case Framing::CloseSingle:
            return 90;
    }
    return 0;
}

}  // namespace tolvane::promptkit
