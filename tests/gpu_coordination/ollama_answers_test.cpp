// How the management answers of the Ollama dialect read: lenient about
// everything a server may leave out or get wrong, never reading a malformed
// figure as 0.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gpu_coordination/ollama_answers.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"

namespace tolvane::gpu_coordination {
namespace {

using nlohmann::json;

// A typing error in a table's JSON throws here and fails the test, so it cannot pass as one of the
// lenient readings.
json parsed(std::string_view text) {
    return json::parse(text);
}

// The name also becomes the test's suffix, so it must be unique in the table and hold just
// letters, digits and underscores. The views point at string literals, which outlive the copies
// GoogleTest keeps.
struct PsCase {
    std::string_view name;
    std::string_view answer;
    std::vector<LoadedModel> models;

    // GoogleTest finds this by argument-dependent lookup and shows the case's name in place of its
    // contents.
    friend void PrintTo(const PsCase& c, std::ostream* out) { *out << c.name; }
};

class LoadedModels : public ::testing::TestWithParam<PsCase> {};

TEST_P(LoadedModels, ReadAsTheDialectMeansThem) {
    // Whole entries are compared in order, so a field left out of the expected entry must also be
    // absent from what was read.
    EXPECT_EQ(read_loaded_models(parsed(GetParam().answer)), GetParam().models);
}

constexpr std::uint32_t U32_MAX = 4294967295u;

// Bytes become whole mebibytes, rounded down: 2936012800 / 1048576 = 2800. At 1048575 bytes a
// resident size reads as 0, a true figure, while a wake size that small is dropped. Floats count
// as malformed even when whole, so 2.0 and 1e3 leave their field empty and the entry stays. The
// "model" field stands in just where "name" is missing; an empty or non-text name drops the entry
// although "model" is usable.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadedModels,
    ::testing::Values(
        PsCase{"empty_object", "{}", {}}, PsCase{"models_null", R"({"models":null})", {}},
        PsCase{"top_level_array", R"([{"name":"a"}])", {}},
        PsCase{"stock_entry",
               R"({"models":[{"name":"writer:8b","size_vram":2936012800,
                   "expires_at":" 2025-01-01T00:05:00Z "}]})",
               {{.name = "writer:8b", .size_vram_mb = 2800, .expires_at = "2025-01-01T00:05:00Z"}}},
        PsCase{"swapping_entry",
               R"({"models":[{"name":"writer:8b","size_vram":0,"wake_vram_bytes":12884901888,
                   "state":"  Asleep ","in_flight":0}]})",
               {{.name = "writer:8b",
                 .size_vram_mb = 0,
                 .wake_vram_mb = 12288,
                 .state = "Asleep",
                 .in_flight = 0}}},
        PsCase{"just_under_one_mb",
               R"({"models":[{"name":"a","size_vram":1048575,"wake_vram_bytes":1048575}]})",
               {{.name = "a", .size_vram_mb = 0}}},
        PsCase{"malformed_figures_blank_only_themselves",
               R"({"models":[{"name":"a","size_vram":1.5e9},{"name":"b","size_vram":-1},
                   {"name":"c","size_vram":"3000","in_flight":2.0,"state":7},
                   {"name":"d","size_vram":1e3}]})",
               {{.name = "a"}, {.name = "b"}, {.name = "c"}, {.name = "d"}}},
        PsCase{"in_flight_clamped",
               R"({"models":[{"name":"a","in_flight":5000000000}]})",
               {{.name = "a", .in_flight = U32_MAX}}},
        PsCase{"name_rules",
               R"({"models":[{"name":"","model":"usable"},{"model":"  padded  "},
                   {"name":5,"model":"usable"},{"name":"   "},{"size_vram":1},"text",
                   {"name":"kept"}]})",
               {{.name = "padded"}, {.name = "kept"}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The expected catalogue maps a model's name to mebibytes; an empty one means that nothing in the
// answer gave a usable size.
struct TagsCase {
    std::string_view name;
    std::string_view answer;
    WakeSizeCatalogue catalogue;

    friend void PrintTo(const TagsCase& c, std::ostream* out) { *out << c.name; }
};

class WakeSizes : public ::testing::TestWithParam<TagsCase> {};

TEST_P(WakeSizes, AreTheWakeFigureElseTheListedSize) {
    EXPECT_EQ(read_wake_sizes(parsed(GetParam().answer)), GetParam().catalogue);
}

// The fallback is decided after rounding down: a wake figure of 1048575 bytes comes to 0 MB, so
// the listed 2097152 bytes give 2. Likewise 4000000000 bytes are 3814.7 MB and read as 3814. A
// model with neither figure is left out, not entered as 0, and names differing in case remain two
// entries.
INSTANTIATE_TEST_SUITE_P(
    Table, WakeSizes,
    ::testing::Values(
        TagsCase{"no_models", R"({"models":{}})", {}},
        TagsCase{"wake_figure_wins",
                 R"({"models":[{"name":"w","size":4831838208,"wake_vram_bytes":12884901888}]})",
                 {{"w", 12288}}},
        TagsCase{"zero_wake_falls_back_to_size",
                 R"({"models":[{"name":"w","size":4000000000,"wake_vram_bytes":0}]})",
                 {{"w", 3814}}},
        TagsCase{"sub_megabyte_wake_falls_back_to_size",
                 R"({"models":[{"name":"w","size":2097152,"wake_vram_bytes":1048575}]})",
                 {{"w", 2}}},
        TagsCase{"neither_is_left_out",
                 R"({"models":[{"name":"w","size":0},{"name":"x"},{"name":"y","size":-5}]})",
                 {}},
        TagsCase{"later_duplicate_wins",
                 R"({"models":[{"name":"w","size":2097152},{"name":"w","size":3145728}]})",
                 {{"w", 3}}},
        TagsCase{"names_are_exact",
                 R"({"models":[{"model":"W","size":1048576},{"name":"w","size":2097152}]})",
                 {{"W", 1}, {"w", 2}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Version, IsANonBlankTextTrimmed) {
    EXPECT_EQ(read_version(parsed(R"({"version":" 0.6.2 "})")), "0.6.2");
    // A number, a blank text, a missing field and an array at the top each give no version, and
    // none of them may throw.
    for (std::string_view answer :
         {R"({"version":6})", R"({"version":"   "})", R"({})", R"(["0.6.2"])"}) {
        EXPECT_EQ(read_version(parsed(answer)), std::nullopt) << answer;
    }
}

TEST(UnloadAnswer, ConfirmsOnlyOnTheExactWordInAnyCase) {
    for (std::string_view answer : {R"({"done_reason":"unload"})", R"({"done_reason":"UNLOAD"})",
                                    R"({"done_reason":"UnLoad","done":true})"}) {
        EXPECT_TRUE(confirms_unload(parsed(answer))) << answer;
    }
    // Case is ignored but spaces are not: " unload" is refused although the version reader trims
    // its text. A longer word such as "unloaded" must not pass as a match on its beginning.
    for (std::string_view answer : {R"({"done_reason":" unload"})", R"({"done_reason":"unloaded"})",
                                    R"({"done_reason":"stop"})", R"({"done":true})",
                                    R"(["unload"])", R"({"done_reason":null})"}) {
        EXPECT_FALSE(confirms_unload(parsed(answer))) << answer;
    }
}

TEST(SplitByResidency, SkipsOnlyModelsWhoseWordSaysTheyHoldNoVram) {
    // The words differ in case on purpose, since "Asleep" and "STOPPING" must be recognised. A
    // model without a state, or with an unknown one such as "hibernating", is still attempted:
    // skipping it could leave its memory held.
    const std::vector<LoadedModel> models{{.name = "stock"},
                                          {.name = "asleep", .state = "Asleep"},
                                          {.name = "awake", .state = "awake"},
                                          {.name = "stopping", .state = "STOPPING"},
                                          {.name = "odd", .state = "hibernating"},
                                          {.name = "failed", .state = "failed"}};
    const ResidencySplit split = split_by_residency(models);
    std::vector<std::string> attempted, skipped;
    for (const LoadedModel& m : split.to_attempt) attempted.push_back(m.name);
    for (const LoadedModel& m : split.skipped) skipped.push_back(m.name);
    // Both lists keep the order of the input, which these comparisons rely on.
    EXPECT_EQ(attempted, (std::vector<std::string>{"stock", "awake", "odd"}));
    EXPECT_EQ(skipped, (std::vector<std::string>{"asleep", "stopping", "failed"}));
}

}  // namespace
}  // namespace tolvane::gpu_coordination
