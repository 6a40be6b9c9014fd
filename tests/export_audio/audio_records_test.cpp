// Reading the audio export's input as the command receives it: absent and
// null optional keys, the array forms with their exact lengths, unknown keys
// skipped, and the reader's refusals word for word.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>
#include "export/records.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::export_ {
namespace {

struct ReadCase {
    const char* name;
    const char* text;
    // The reader's refusal; empty when the text reads.
    const char* refusal;
    bool has_metadata;
    const char* title;  // the metadata's title, when the text reads with one
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class AudioInputReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AudioInputReading, FollowsTheRecordsRules) {
    const ReadCase& c = GetParam();
    // The command reads its argument from the parsed arguments, so no position is named.
    const auto read = json::from_value<ExportAudioInput>(nlohmann::json::parse(c.text));
    if (*c.refusal != '\0') {
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().message, c.refusal);
        return;
    }
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->project_id, "p");
    EXPECT_EQ(read->format, "m4b");
    EXPECT_EQ(read->metadata.has_value(), c.has_metadata);
    if (c.has_metadata) {
        EXPECT_EQ(read->metadata->title.value_or("<absent>"), c.title);
        EXPECT_FALSE(read->metadata->author || read->metadata->book_title ||
                     read->metadata->cover_image_path);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioInputReading,
    ::testing::Values(
        ReadCase{"no_metadata_key",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b"})", "", false,
                 ""},
        ReadCase{"null_metadata",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b",)"
                 R"("metadata":null})",
                 "", false, ""},
        ReadCase{"empty_metadata_object",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b",)"
                 R"("metadata":{}})",
                 "", true, "<absent>"},
        ReadCase{"metadata_as_an_array",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b",)"
                 R"("metadata":["T",null,null,null]})",
                 "", true, "T"},
        ReadCase{"unknown_key_skipped",
                 R"({"projectId":"p","filePaths":["a.md"],"outputPath":"/o","format":"m4b",)"
                 R"("speed":{"x":1}})",
                 "", false, ""},
        ReadCase{"input_as_an_array", R"(["p",["a.md"],"/o","m4b",null])", "", false, ""},
        ReadCase{"format_missing", R"({"projectId":"p","filePaths":[],"outputPath":"/o"})",
                 "missing field `format`", false, ""},
        ReadCase{"file_paths_a_string",
                 R"({"projectId":"p","filePaths":"a.md","outputPath":"/o","format":"m4b"})",
                 "invalid type: string \"a.md\", expected a sequence", false, ""},
        ReadCase{"array_one_short", R"(["p",[],"/o","m4b"])",
                 "invalid length 4, expected struct ExportAudioInput with 5 elements", false, ""},
        ReadCase{"metadata_array_one_short",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b",)"
                 R"("metadata":["T",null,null]})",
                 "invalid length 3, expected struct AudiobookMetadata with 4 elements", false, ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::export_
