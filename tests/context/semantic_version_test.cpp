// The version the package description carries, parsed as semantic versions are.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "context/semantic_version.hpp"

namespace tolvane::context {
namespace {

// One input and its outcome, templated on the parsed type so that expect_parses can serve any
// parser returning Result<T>.
template <class T>
struct ParseCase {
    std::string text;
    std::optional<T> expected;  // nullopt: refused with "`<text>` <refusal>"
};

// Runs each text through the parser and compares the value or the displayed error. A failed ASSERT
// returns from this helper alone, so the calling test carries on after it.
template <class T, class Parse>
void expect_parses(const std::vector<ParseCase<T>>& cases, Parse parse,
                   const std::string& refusal) {
    for (const ParseCase<T>& c : cases) {
        const Result<T> parsed = parse(c.text);
        if (c.expected) {
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(*parsed, *c.expected) << c.text;
        } else {
            ASSERT_FALSE(parsed.has_value()) << c.text;
            EXPECT_EQ(parsed.error().display(),
                      AppError::invalid_input("`" + c.text + "` " + refusal).display());
        }
    }
}

TEST(SemanticVersion, ParsesSemverAndRefusesTheRest) {
    // Leading zeros decide several cases: "01.3.1" and the numeric pre-release "-01" are refused,
    // while the build metadata "+001" is accepted and kept as text. The last number has twenty
    // digits and exceeds the largest 64-bit value, about 1.8e19, so overflow must be refused
    // rather than wrapped.
    const std::vector<ParseCase<SemanticVersion>> cases = {
        {"1.3.1", SemanticVersion{1, 3, 1, "", ""}},
        {"0.0.0", SemanticVersion{0, 0, 0, "", ""}},
        {"10.20.30-rc.1+build.5", SemanticVersion{10, 20, 30, "rc.1", "build.5"}},
        {"1.0.0-alpha-beta", SemanticVersion{1, 0, 0, "alpha-beta", ""}},
        {"1.0.0+001", SemanticVersion{1, 0, 0, "", "001"}},
        {"1.3", std::nullopt},
        {"1.3.1.4", std::nullopt},
        {"01.3.1", std::nullopt},
        {"1.3.1-01", std::nullopt},
        {"1.3.1-", std::nullopt},
        {"1.3.1-a..b", std::nullopt},
        {"1.3.1+", std::nullopt},
        {"v1.3.1", std::nullopt},
        {"1.3.x", std::nullopt},
        {"1..1", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999.0.0", std::nullopt},
    };
    expect_parses(cases, parse_semantic_version, "is not a semantic version");
    // Accepted texts must also survive the round trip through to_string() unchanged, including the
    // "-" and "+" parts.
    for (const auto& c : cases) {
        if (c.expected) {
            EXPECT_EQ(c.expected->to_string(), c.text);
        }
    }
}

}  // namespace
}  // namespace tolvane::context
