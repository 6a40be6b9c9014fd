#pragma once
// An n-dimensional array in row-major order: the form the codec engine keeps
// model outputs in between runs.
//
// Errors: the functions below answer a text error, never throw.
// Threads: plain values.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::local_tts_codec {

template <class T>
struct NdArray {
    std::vector<std::int64_t> shape;
    std::vector<T> data;
};
using FloatArray = NdArray<float>;
using Int64Array = NdArray<std::int64_t>;

// The shape's dimension sizes in square brackets, comma and space between: "[1, 16, 0, 64]".
std::string shape_text(std::span<const std::int64_t> shape);

// The array over `data` when the shape holds exactly that many elements
// (no negative sizes); otherwise an error naming both.
template <class T>
TextResult<NdArray<T>> make_array(std::vector<std::int64_t> shape, std::vector<T> data);

// `first` then `second` along axis 1; every other axis must agree.
TextResult<FloatArray> concat_axis1(const FloatArray& first, const FloatArray& second);

}  // namespace tolvane::local_tts_codec
