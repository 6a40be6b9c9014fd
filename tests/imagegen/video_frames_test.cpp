// The clip length's frame grid.

#include "imagegen/video_frames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace tolvane::imagegen {
namespace {

struct LengthCase {
    const char* name;
    std::optional<double> seconds;
    std::int32_t frames;
};

class VideoLengthGrid : public ::testing::TestWithParam<LengthCase> {};

TEST_P(VideoLengthGrid, SnapsUpOntoTheFrameGrid) {
    const VideoLength length = video_length(GetParam().seconds);
    EXPECT_EQ(length.frames, GetParam().frames);
    EXPECT_DOUBLE_EQ(length.duration_secs, GetParam().frames / 24.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoLengthGrid,
    ::testing::Values(LengthCase{"absent", std::nullopt, 124},
                      LengthCase{"nan", std::numeric_limits<double>::quiet_NaN(), 124},
                      LengthCase{"below_the_floor", 0.1, 5}, LengthCase{"zero", 0.0, 5},
                      LengthCase{"negative", -3.0, 5}, LengthCase{"one_second", 1.0, 39},
                      LengthCase{"two_seconds", 2.0, 56}, LengthCase{"three_point_three", 3.3, 90},
                      LengthCase{"fifteen", 15.0, 362}, LengthCase{"thousand", 1000.0, 362},
                      LengthCase{"infinite", std::numeric_limits<double>::infinity(), 362}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::imagegen
