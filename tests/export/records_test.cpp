/*
 * Each case parses JSON text into an export input and writes the result back, so a single string
 * comparison covers both what was read and how it is written. When parsing fails, the same string
 * holds the reader's error with its line and column. Audio and PDF inputs share the case type and
 * the helper, and differ in the record type they name. A last test checks the writing of a track
 * on its own.
 */
#include "export/records.hpp"

#include <gtest/gtest.h>

#include <string>

#include "infra/json/codec.hpp"

namespace tolvane::export_ {
namespace {

// How the export inputs read: exact keys, null for absent, arrays of exactly
// the record's length, repeated keys refused.
struct ReadCase {
    // Becomes the test's name suffix, so it must be unique within its suite and hold only letters,
    // digits and underscores.
    std::string name;
    std::string text;
    std::string outcome;  // the record written back, or the reader's error
};

void PrintTo(const ReadCase& row, std::ostream* out) {
    *out << row.name;
}

// Success and failure come back through one string, so a text that should be refused but reads
// shows up as JSON where an error was expected.
template <class T>
std::string read_back(const std::string& text) {
    auto value = json::from_text<T>(text);
    return value ? json::to_text(*value) : value.error().display();
}

class AudioInputReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AudioInputReads, AsTheInterfaceSendsIt) {
    EXPECT_EQ(read_back<ExportAudioInput>(GetParam().text), GetParam().outcome);
}

// Serves as input and as expected output: a missing metadata key, a null one and an unknown extra
// key all end in this same text.
constexpr std::string_view NO_METADATA =
    R"({"projectId":"p","filePaths":[],"outputPath":"/o.wav","format":"wav","metadata":null})";

// The columns count characters up to the last one read. Without `format` the text is refused at
// its closing brace, column 50; the repeated `projectId` is refused at the end of the second key,
// column 28, before its value is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioInputReads,
    ::testing::Values(
        ReadCase{"WithoutMetadata",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o.wav","format":"wav"})",
                 std::string(NO_METADATA)},
        ReadCase{"NullMetadata", std::string(NO_METADATA), std::string(NO_METADATA)},
        ReadCase{
            "EmptyMetadata",
            R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b","metadata":{}})",
            R"({"projectId":"p","filePaths":[],"outputPath":"/o","format":"m4b","metadata":)"
            R"({"title":null,"author":null,"bookTitle":null,"coverImagePath":null}})"},
        ReadCase{
            "MetadataAsAnArray", R"(["p",["a.md"],"/o","m4a",["Book",null,null,null]])",
            R"({"projectId":"p","filePaths":["a.md"],"outputPath":"/o","format":"m4a",)"
            R"("metadata":{"title":"Book","author":null,"bookTitle":null,"coverImagePath":null}})"},
        ReadCase{"AnUnknownKeyIsSkipped",
                 R"({"projectId":"p","filePaths":[],"outputPath":"/o.wav","format":"wav","x":[1]})",
                 std::string(NO_METADATA)},
        ReadCase{"WithoutFormat", R"({"projectId":"p","filePaths":[],"outputPath":"/o"})",
                 "missing field `format` at line 1 column 50"},
        ReadCase{"PathsAsOneString",
                 R"({"projectId":"p","filePaths":"a.md","outputPath":"/o","format":"wav"})",
                 "invalid type: string \"a.md\", expected a sequence at line 1 column 35"},
        ReadCase{
            "ARepeatedKey",
            R"({"projectId":"p","projectId":"q","filePaths":[],"outputPath":"/o","format":"wav"})",
            "duplicate field `projectId` at line 1 column 28"}),
    [](const auto& row) { return row.param.name; });

class PdfInputReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PdfInputReads, AsTheInterfaceSendsIt) {
    EXPECT_EQ(read_back<ExportPdfInput>(GetParam().text), GetParam().outcome);
}

// In the array form an optional value must still be present as null. Three values fail at the
// closing bracket, column 23; with five, the reader stops at the extra value itself, column 29.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfInputReads,
    ::testing::Values(
        ReadCase{"FourValuesWithANullTitle", R"(["p",["a.md"],"/o.pdf",null])",
                 R"({"projectId":"p","filePaths":["a.md"],"outputPath":"/o.pdf","title":null})"},
        ReadCase{"ThreeValues", R"(["p",["a.md"],"/o.pdf"])",
                 "invalid length 3, expected struct ExportPdfInput with 4 elements at line 1 "
                 "column 23"},
        ReadCase{"FiveValues", R"(["p",["a.md"],"/o.pdf",null,1])",
                 "trailing characters at line 1 column 29"},
        ReadCase{"ANumber", "7",
                 "invalid type: integer `7`, expected struct ExportPdfInput at line 1 column 1"}),
    [](const auto& row) { return row.param.name; });

// Unlike the export inputs, which write null for an absent value, a track omits the key
// altogether.
TEST(ExportableTrackWrites, WithoutItsAbsentKeys) {
    EXPECT_EQ(json::to_text(ExportableTrack{.paragraph_id = "p_1", .status = "pending"}),
              R"({"paragraphId":"p_1","status":"pending"})");
}

}  // namespace
}  // namespace tolvane::export_
