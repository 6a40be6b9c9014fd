/*
 * Checks the shape arithmetic of the codec's arrays: joining two along axis 1, and building one
 * from a shape and flat data. Both operations return either an array or an error text, so the
 * tests look at the result before they read its shape or data.
 */
#include "local_tts_codec/nd_array.hpp"

#include <gtest/gtest.h>

namespace tolvane::local_tts_codec {
namespace {

TEST(ConcatAxis1, PutsTheFirstArraysPositionsBeforeTheSecondsInEveryRow) {
    // Two rows of [positions, 2]: the join interleaves per row, not end to end.
    const FloatArray first{{2, 1, 2}, {1, 2, 5, 6}};
    const FloatArray second{{2, 2, 2}, {3, 4, 3.5F, 4.5F, 7, 8, 7.5F, 8.5F}};
    const auto joined = concat_axis1(first, second);
    ASSERT_TRUE(joined) << joined.error();
    EXPECT_EQ(joined->shape, (std::vector<std::int64_t>{2, 3, 2}));
    // Row 0 takes 1, 2 from the first array and then 3, 4, 3.5, 4.5 from the second; row 1 does
    // the same with 5, 6 and 7, 8, 7.5, 8.5. Axis 1 grows to 1 + 2 = 3.
    EXPECT_EQ(joined->data, (std::vector<float>{1, 2, 3, 4, 3.5F, 4.5F, 5, 6, 7, 8, 7.5F, 8.5F}));
}

TEST(ConcatAxis1, AnEmptySideKeepsTheOther) {
    // A length of 0 along axis 1 is valid and goes with empty data; the other axes must still
    // match.
    const auto joined = concat_axis1({{1, 0, 3}, {}}, {{1, 2, 3}, {1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(joined) << joined.error();
    EXPECT_EQ(joined->shape, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(joined->data.size(), 6U);
}

TEST(ConcatAxis1, RefusesShapesThatDisagreeOutsideAxis1) {
    const auto hidden =
        concat_axis1({{1, 2, 4}, std::vector<float>(8)}, {{1, 1, 3}, std::vector<float>(3)});
    ASSERT_FALSE(hidden);
    EXPECT_EQ(hidden.error(), "shapes [1, 2, 4] and [1, 1, 3] cannot be joined along axis 1");
    // Both sides hold two elements that fill their shapes, so it is the differing number of axes
    // that is refused.
    EXPECT_FALSE(concat_axis1({{1, 2}, {0, 0}}, {{1, 2, 1}, {0, 0}}));
}

TEST(MakeArray, RefusesDataThatDoesNotFillTheShape) {
    // 2 * 0 * 3 is 0 elements, so empty data fills this shape exactly.
    EXPECT_TRUE(make_array<float>({2, 0, 3}, {}));
    const auto short_data = make_array<float>({2, 3}, {1, 2});
    ASSERT_FALSE(short_data);
    EXPECT_EQ(short_data.error(), "shape [2, 3] holds 6 elements, the data has 2");
    // A negative axis is refused even though the data is empty.
    EXPECT_FALSE(make_array<std::int64_t>({-1}, {}));
}

}  // namespace
}  // namespace tolvane::local_tts_codec
