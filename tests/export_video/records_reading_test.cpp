// The reading rules of the export's input as the interface sends it: exact
// camelCase keys, the array form with its exact length (optional values
// included), null for an optional key, whole numbers only where a whole
// number is asked, repeated keys refused; and the written forms of the
// progress and the result.

#include <gtest/gtest.h>

#include <string>

#include "export/records.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::export_ {
namespace {

// One row of the refusal table. The name becomes part of the generated test's name, so it must be
// unique in the table and use only letters, digits and underscores.
struct ReadCase {
    const char* name;
    const char* json;
    // Empty: the text reads; otherwise the start of the refusal.
    const char* refusal;
};

const std::string SHOT = R"({"chosenGenerationId":"g","clips":[]})";

class InputReading : public ::testing::TestWithParam<ReadCase> {};

// Each row is a test of its own, so one failing text does not hide the results of the others.
TEST_P(InputReading, ReadsOrRefuses) {
    const auto read = json::from_text<ExportStoryboardVideoInput>(GetParam().json);
    const std::string refusal = GetParam().refusal;
    if (refusal.empty()) {
        // The streamed message is evaluated only when the check fails, so error() is not called on
        // a successful read.
        EXPECT_TRUE(read) << read.error().display();
    } else {
        // A fatal check, because the next line calls error(), which has nothing to give when the
        // text was read.
        ASSERT_FALSE(read);
        // Only the start is compared, so a row need not spell out whatever the message says after
        // it.
        EXPECT_TRUE(read.error().display().starts_with(refusal)) << read.error().display();
    }
}

// Two rows differ by direction: a clip array with three elements is refused as trailing
// characters, one with a single element as an invalid length. Width 1920.5 is the wrong type,
// while -1 is a whole number out of range and so an invalid value. 4294967296 is 2 to the 32nd,
// one more than an unsigned 32-bit number holds. The reverse is allowed: a plain 2 is accepted for
// defaultShotSecs.
INSTANTIATE_TEST_SUITE_P(
    Rules, InputReading,
    ::testing::Values(
        ReadCase{"minimal", R"({"projectId":"p","outputPath":"/o.mp4","shots":[]})", ""},
        ReadCase{"snake_case_key", R"({"project_id":"p","outputPath":"/o.mp4","shots":[]})",
                 "missing field `projectId`"},
        ReadCase{"repeated_key",
                 R"({"projectId":"p","projectId":"q","outputPath":"/o","shots":[]})",
                 "duplicate field `projectId`"},
        ReadCase{"nulls_as_absent",
                 R"({"projectId":"p","outputPath":"/o","shots":[{"chosenGenerationId":"g",)"
                 R"("endGenerationId":null,"endSwitchSecs":null,"endSwitchRatio":null,)"
                 R"("clips":[{"audioFilePath":"a.wav","pauseAfterSecs":null}]}],)"
                 R"("options":null,"runId":null})",
                 ""},
        ReadCase{"shot_without_clips",
                 R"({"projectId":"p","outputPath":"/o","shots":[{"chosenGenerationId":"g"}]})",
                 "missing field `clips`"},
        ReadCase{"arrays_of_exact_length",
                 R"(["p","/o",[["g",null,null,null,[["a.wav",0.5]]]],)"
                 R"([1920,1080,30,4.0,null,"aac"],"run"])",
                 ""},
        ReadCase{"clip_array_too_long",
                 R"({"projectId":"p","outputPath":"/o","shots":[["g",null,null,null,)"
                 R"([["a.wav",0.5,1]]]]})",
                 "trailing characters"},
        ReadCase{"clip_array_too_short",
                 R"({"projectId":"p","outputPath":"/o","shots":[["g",null,null,null,)"
                 R"([["a.wav"]]]]})",
                 "invalid length 1, expected struct StoryboardVideoClip with 2 elements"},
        ReadCase{"shot_array_too_short",
                 R"({"projectId":"p","outputPath":"/o","shots":[["g",null]]})",
                 "invalid length 2, expected struct StoryboardVideoShot with 5 elements"},
        ReadCase{"options_array_too_short",
                 R"({"projectId":"p","outputPath":"/o","shots":[],"options":[1,2]})",
                 "invalid length 2, expected struct VideoExportOptions with 6 elements"},
        ReadCase{"input_array_too_short", R"(["p","/o",[]])",
                 "invalid length 3, expected struct ExportStoryboardVideoInput with 5 elements"},
        ReadCase{"fractional_width",
                 R"({"projectId":"p","outputPath":"/o","shots":[],"options":{"width":1920.5}})",
                 "invalid type"},
        ReadCase{"negative_width",
                 R"({"projectId":"p","outputPath":"/o","shots":[],"options":{"width":-1}})",
                 "invalid value"},
        ReadCase{"width_beyond_32_bits",
                 R"({"projectId":"p","outputPath":"/o","shots":[],"options":{"fps":4294967296}})",
                 "invalid value"},
        ReadCase{
            "integer_for_a_number",
            R"({"projectId":"p","outputPath":"/o","shots":[],"options":{"defaultShotSecs":2}})",
            ""}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain TEST may share the suite name, since the table above is registered under
// Rules/InputReading.
TEST(InputReading, KeepsWhatItRead) {
    // Array form carries no keys, so position alone decides the field: in the shot, "e" is second,
    // 2.5 third, the null fourth and the clips last. Swapping two record fields would break this
    // test.
    const auto read = json::from_text<ExportStoryboardVideoInput>(
        R"(["p","/o",[["g","e",2.5,null,[["a.wav",0.5]]]],null,"run"])");
    ASSERT_TRUE(read) << read.error().display();
    // Fatal, because the lines below index shots[0].
    ASSERT_EQ(read->shots.size(), 1u);
    EXPECT_EQ(read->shots[0].end_generation_id, "e");
    EXPECT_EQ(read->shots[0].end_switch_secs, 2.5);
    // A null becomes an empty optional, not 0.0, so later code can tell a ratio that was not given
    // from one that was.
    EXPECT_EQ(read->shots[0].end_switch_ratio, std::nullopt);
    EXPECT_EQ(read->shots[0].clips[0].pause_after_secs, 0.5);
    EXPECT_EQ(read->options, std::nullopt);
    EXPECT_EQ(read->run_id, "run");
}

TEST(WrittenForms, LeaveOutAbsentProgressKeysAndAlwaysWriteNotes) {
    // Unset message and runId vanish from the text instead of appearing as null, and the whole
    // number 50 is still written as 50.0.
    EXPECT_EQ(json::to_text(VideoExportProgress{.stage = "encoding", .percent = 50}),
              R"({"stage":"encoding","percent":50.0})");
    EXPECT_EQ(json::to_text(VideoExportProgress{
                  .stage = "done", .percent = 100, .message = "Export complete", .run_id = "r"}),
              R"({"stage":"done","percent":100.0,"message":"Export complete","runId":"r"})");
    // Only the path is set here, so the rest shows the defaults: zero numbers are written out, and
    // an empty notes list stays as [] where an absent optional would be dropped.
    EXPECT_EQ(json::to_text(ExportStoryboardVideoResult{.output_path = "/o.mp4"}),
              R"({"outputPath":"/o.mp4","durationSecs":0.0,"shotCount":0,"skippedCount":0,)"
              R"("notes":[]})");
}

}  // namespace
}  // namespace tolvane::export_
