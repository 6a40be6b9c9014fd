/*
 * Converts between the two float widths purely on their bit patterns, so the result does not
 * depend on the floating-point rounding mode. Narrowing must round and can overflow or underflow;
 * widening is exact, because each half value has a 32-bit counterpart.
 */
#include "onnx_runtime/half_float.hpp"

#include <bit>

namespace tolvane::ort {

std::uint16_t float_to_half(float value) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000U);
    const std::uint32_t exponent = (bits >> 23) & 0xFFU;
    std::uint32_t mantissa = bits & 0x7FFFFFU;
    // The forced 0x200 matters when a NaN's payload sits in the low 13 bits: the shift alone would
    // leave zero, which reads as infinity.
    if (exponent == 0xFFU) {
        // Infinity, or a NaN that keeps a payload bit so it stays a NaN.
        return static_cast<std::uint16_t>(sign | 0x7C00U |
                                          (mantissa ? 0x200U | (mantissa >> 13) : 0U));
    }
    const int half_exponent = static_cast<int>(exponent) - 127 + 15;
    if (half_exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7C00U);
    if (half_exponent <= 0) {
        if (half_exponent < -10) return sign;  // below half the smallest subnormal
        mantissa |= 0x800000U;
        // The restored leading one is shifted down to units of 2^-24. For 2^-24, half_exponent is
        // -9, the shift 23 and the result 0x0001; 2^-25 is an exact tie and goes to even, zero.
        const auto shift = static_cast<std::uint32_t>(14 - half_exponent);
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1U << shift) - 1U);
        const std::uint32_t halfway = 1U << (shift - 1U);
        if (rest > halfway || (rest == halfway && (half & 1U))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = (static_cast<std::uint32_t>(half_exponent) << 10) | (mantissa >> 13);
    // 65520.0 gives 0x7BFF with rest 0x1000: a tie on an odd value, so it becomes 0x7C00,
    // infinity.
    const std::uint32_t rest = mantissa & 0x1FFFU;
    // A carry out of the mantissa steps the exponent, up to infinity.
    if (rest > 0x1000U || (rest == 0x1000U && (half & 1U))) ++half;
    return static_cast<std::uint16_t>(sign | half);
}

float half_to_float(std::uint16_t bits) {
    const std::uint32_t sign = static_cast<std::uint32_t>(bits & 0x8000U) << 16;
    const std::uint32_t exponent = (bits >> 10) & 0x1FU;
    std::uint32_t mantissa = bits & 0x3FFU;
    if (exponent == 0x1FU) return std::bit_cast<float>(sign | 0x7F800000U | (mantissa << 13));
    if (exponent == 0) {
        if (mantissa == 0) return std::bit_cast<float>(sign);
        // A subnormal: normalise it into the wider exponent range.
        int shift = 0;
        // Ends because mantissa is non-zero here. For 0x0001 it shifts 10 times, giving
        // wide_exponent 103, which is 2^-24.
        while (!(mantissa & 0x400U)) {
            mantissa <<= 1;
            ++shift;
        }
        mantissa &= 0x3FFU;
        const auto wide_exponent = static_cast<std::uint32_t>(127 - 15 + 1 - shift);
        return std::bit_cast<float>(sign | (wide_exponent << 23) | (mantissa << 13));
    }
    return std::bit_cast<float>(sign | ((exponent + 127 - 15) << 23) | (mantissa << 13));
}

}  // namespace tolvane::ort
