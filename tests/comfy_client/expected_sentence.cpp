#include "expected_sentence.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace tolvane::imagegen::comfy {

void expect_sentence(const std::string& got, std::string expected, const std::string& base) {
    constexpr std::string_view BASE = "{base}";
    constexpr std::string_view REASON = "…";
    if (const auto at = expected.find(BASE); at != std::string::npos) {
        expected.replace(at, BASE.size(), base);
    }
    if (expected.ends_with(REASON)) {
        expected.resize(expected.size() - REASON.size());
        EXPECT_TRUE(got.starts_with(expected)) << got;
        EXPECT_GT(got.size(), expected.size()) << "the reason is missing";
    } else {
        EXPECT_EQ(got, expected);
    }
}

}  // namespace tolvane::imagegen::comfy
