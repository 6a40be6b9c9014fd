#pragma once
// IEEE 754 half precision to and from 32-bit floats: round to nearest, ties
// to even; overflow gives infinity, NaN stays NaN, subnormals are kept.

#include <cstdint>

namespace tolvane::ort {

std::uint16_t float_to_half(float value);
float half_to_float(std::uint16_t bits);

}  // namespace tolvane::ort
