/*
 * Builds arrays whose data length is checked against their shape, and joins two float arrays along
 * their second axis. Data is stored flat with the last axis varying fastest, which lets the join
 * copy whole blocks. Failures come back as texts that show the shapes involved.
 */
#include "local_tts_codec/nd_array.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace tolvane::local_tts_codec {
namespace {

// Multiplies the dimensions: [2, 3, 4] gives 24, an empty shape gives 1 and a zero dimension gives
// 0.
TextResult<std::size_t> element_count(std::span<const std::int64_t> shape) {
    std::size_t count = 1;
    for (std::int64_t size : shape) {
        // Tested before the cast, because a negative size would turn into a huge unsigned number.
        if (size < 0) return std::unexpected("negative dimension in shape " + shape_text(shape));
        count *= static_cast<std::size_t>(size);
    }
    return count;
}

}  // namespace

std::string shape_text(std::span<const std::int64_t> shape) {
    return fmt::format("[{}]", fmt::join(shape, ", "));
}

template <class T>
TextResult<NdArray<T>> make_array(std::vector<std::int64_t> shape, std::vector<T> data) {
    const std::size_t count = TRY(element_count(shape));
    if (count != data.size()) {
        return std::unexpected(fmt::format("shape {} holds {} elements, the data has {}",
                                           shape_text(shape), count, data.size()));
    }
    return NdArray<T>{std::move(shape), std::move(data)};
}

// The template's body is visible only in this source file, so every element type used elsewhere
// needs an instantiation here.
template TextResult<FloatArray> make_array(std::vector<std::int64_t>, std::vector<float>);
template TextResult<Int64Array> make_array(std::vector<std::int64_t>, std::vector<std::int64_t>);

TextResult<FloatArray> concat_axis1(const FloatArray& first, const FloatArray& second) {
    const auto mismatch = [&] {
        return std::unexpected(fmt::format("shapes {} and {} cannot be joined along axis 1",
                                           shape_text(first.shape), shape_text(second.shape)));
    };
    // This check comes first because the loop indexes both shapes with the same axis, and the join
    // needs an axis 1 to exist.
    if (first.shape.size() < 2 || first.shape.size() != second.shape.size()) return mismatch();
    for (std::size_t axis = 0; axis < first.shape.size(); ++axis) {
        if (axis != 1 && first.shape[axis] != second.shape[axis]) return mismatch();
    }
    // Blocks of axis 1 and everything after it, one per index of axis 0.
    const std::size_t outer = static_cast<std::size_t>(first.shape[0]);
    // The guard avoids dividing by zero when axis 0 is empty; the loop then copies nothing. The
    // division also relies on the data matching the shape, as make_array ensures.
    const std::size_t first_block = outer == 0 ? 0 : first.data.size() / outer;
    const std::size_t second_block = outer == 0 ? 0 : second.data.size() / outer;
    FloatArray joined{first.shape, {}};
    joined.shape[1] += second.shape[1];
    joined.data.reserve(first.data.size() + second.data.size());
    // Each row takes one block from the first array, then one from the second. Joining [2, 1, 2]
    // with [2, 2, 2] uses blocks of 2 and 4 values and gives [2, 3, 2] with 12 values. Appending
    // the second array whole would mix up the rows whenever axis 0 is longer than 1.
    for (std::size_t row = 0; row < outer; ++row) {
        const auto a = first.data.begin() + static_cast<std::ptrdiff_t>(row * first_block);
        joined.data.insert(joined.data.end(), a, a + static_cast<std::ptrdiff_t>(first_block));
        const auto b = second.data.begin() + static_cast<std::ptrdiff_t>(row * second_block);
        joined.data.insert(joined.data.end(), b, b + static_cast<std::ptrdiff_t>(second_block));
    }
    return joined;
}

}  // namespace tolvane::local_tts_codec
