// Reading the workflow records back from their files and from /history:
// defaults of the keys an older file lacks, and the refusals by their exact
// reader texts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

#include "comfy_client/history_output.hpp"
#include "comfy_client/records.hpp"
#include "comfy_workflows/workflow_manifest.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// The record read and written back compactly, or the reader's error.
template <class T>
std::string reread(std::string_view text) {
    // Here json is the codec from infra/json/codec.hpp, not nlohmann::json. That is why the one
    // test that needs the nlohmann type imports it inside its own body.
    auto read = json::from_text<T>(text);
    if (!read) return "error: " + read.error().display();
    // Writing the record back makes the defaults visible: a key missing from the input shows up in
    // the output with the value the reader gave it, and a key the record does not know disappears.
    return json::to_text(*read);
}

struct Case {
    std::string what;
    // A plain function pointer lets one table mix record types: every reread<T> has the same
    // signature, so the row picks the record by picking the instantiation.
    std::string (*read)(std::string_view);
    std::string input;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class RecordReading : public ::testing::TestWithParam<Case> {};

TEST_P(RecordReading, ReadsOrRefuses) {
    // Success and refusal go through the same string comparison, because reread puts "error: " in
    // front of a reader error and returns compact JSON otherwise.
    EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected);
}

// Lacks frameSlots, hasTurbo and outputKind, the keys an older file does not have. Its length of
// 90 characters enters the error columns of the manifest rows, so an edit here shifts those
// expected texts.
constexpr std::string_view BINDINGS =
    R"({"hasPositive":true,"hasNegative":false,"paramsNodes":1,"refSlots":[],"hasOutputTag":true})";
// The same bindings as written back: the three absent keys come out as an empty list, false and
// "image". The keys stand in the writer's order, which puts frameSlots right after refSlots and
// not at the end.
constexpr std::string_view BINDINGS_OUT =
    R"({"hasPositive":true,"hasNegative":false,"paramsNodes":1,"refSlots":[],"frameSlots":[],"hasOutputTag":true,"hasTurbo":false,"outputKind":"image"})";

// The rest is pasted between the bindings and the closing brace, so it must be empty or start with
// a comma. With an empty rest the text has 45 characters up to the bindings, 90 for the bindings
// and 1 for the brace, which gives the column 136 expected for the missing created_at. The
// misspelled createdAt adds 16 more, hence 152.
std::string manifest(std::string_view rest) {
    return std::string(R"({"id":"i","name":"n","sha256":"s","bindings":)") + std::string(BINDINGS) +
           std::string(rest) + "}";
}

// Both arguments are raw JSON, so a missing profile is passed as the text null. The writer keeps
// that key instead of leaving it out.
std::string manifest_out(std::string_view warnings, std::string_view profile) {
    return std::string(R"({"id":"i","name":"n","sha256":"s","bindings":)") +
           std::string(BINDINGS_OUT) + R"(,"created_at":"t","warnings":)" + std::string(warnings) +
           R"(,"profile":)" + std::string(profile) + "}";
}

// The columns follow from where the reader notices the problem. A missing field is reported at the
// closing brace, a duplicate at the end of the second key: in the baseUrl row the first two
// members take 30 characters and the repeated key 9, giving 39. A bad value is reported at its own
// end. Unknown keys are skipped, so base_url ends as a missing baseUrl, and the old builtin key
// vanishes from the manifest. Tests are named by index because the descriptions contain blanks,
// which GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordReading,
    ::testing::Values(
        Case{"settings without enabled", &reread<ComfySettings>, R"({"baseUrl":"http://h:1"})",
             "error: missing field `enabled` at line 1 column 24"},
        Case{"settings without baseUrl", &reread<ComfySettings>, R"({"enabled":true})",
             "error: missing field `baseUrl` at line 1 column 16"},
        Case{"settings with snake_case keys", &reread<ComfySettings>,
             R"({"enabled":true,"base_url":"http://h:1"})",
             "error: missing field `baseUrl` at line 1 column 40"},
        Case{"settings naming baseUrl twice", &reread<ComfySettings>,
             R"({"enabled":true,"baseUrl":"a","baseUrl":"b"})",
             "error: duplicate field `baseUrl` at line 1 column 39"},
        Case{"settings as an array of one", &reread<ComfySettings>, "[true]",
             "error: invalid length 1, expected struct ComfySettings with 9 elements at line 1 "
             "column 6"},
        Case{"settings with a negative free VRAM", &reread<ComfySettings>,
             R"({"enabled":true,"baseUrl":"a","minFreeBeforeRenderMb":-1})",
             "error: invalid value: integer `-1`, expected u64 at line 1 column 56"},
        Case{"override given twice", &reread<ComfyWorkflowOverride>,
             R"({"draftSteps":8,"draftSteps":9})",
             "error: duplicate field `draftSteps` at line 1 column 28"},
        Case{"override steps as a float", &reread<ComfyWorkflowOverride>, R"({"draftSteps":8.0})",
             "error: invalid type: floating point `8.0`, expected i64 at line 1 column 17"},
        Case{"override steps negative", &reread<ComfyWorkflowOverride>, R"({"draftSteps":-3})",
             R"({"draftSteps":-3,"finalSteps":null})"},
        Case{"bindings of an older file", &reread<ComfyBindings>, std::string(BINDINGS),
             std::string(BINDINGS_OUT)},
        Case{"bindings without paramsNodes", &reread<ComfyBindings>,
             R"({"hasPositive":true,"hasNegative":false,"refSlots":[],"hasOutputTag":true})",
             "error: missing field `paramsNodes` at line 1 column 74"},
        Case{
            "profile of an older file", &reread<ComfyModelProfile>,
            R"({"family":"sdxl","draftSteps":null,"verified":false})",
            R"({"family":"sdxl","draftSteps":null,"finalSteps":null,"verified":false,"models":[],"nativeAudio":false})"},
        Case{"profile without verified", &reread<ComfyModelProfile>, R"({"family":"sdxl"})",
             "error: missing field `verified` at line 1 column 17"},
        Case{
            "create input with only name and family", &reread<ComfyCreateWorkflowInput>,
            R"({"name":"n","family":"sdxl"})",
            R"({"name":"n","family":"sdxl","unetName":null,"clipName":null,"vaeName":null,"turboLoraName":null,"ckptName":null,"refSlots":[]})"},
        Case{"create input without family", &reread<ComfyCreateWorkflowInput>, R"({"name":"n"})",
             "error: missing field `family` at line 1 column 12"},
        Case{"create input as a string", &reread<ComfyCreateWorkflowInput>, R"("flux2")",
             "error: invalid type: string \"flux2\", expected struct ComfyCreateWorkflowInput at "
             "line 1 column 7"},
        Case{"push outcome unknown", &reread<ComfyPushResult>,
             R"({"outcome":"skipped","file":"f"})",
             "error: unknown variant `skipped`, expected `loaded` or `alreadyLoaded` at line 1 "
             "column 20"},
        Case{"manifest of an older version", &reread<WorkflowManifest>,
             manifest(R"(,"created_at":"t","builtin":true)"), manifest_out("[]", "null")},
        Case{"manifest with a null profile", &reread<WorkflowManifest>,
             manifest(R"(,"created_at":"t","warnings":["w"],"profile":null)"),
             manifest_out(R"(["w"])", "null")},
        Case{"manifest without created_at", &reread<WorkflowManifest>, manifest(""),
             "error: missing field `created_at` at line 1 column 136"},
        Case{"manifest with camelCase createdAt", &reread<WorkflowManifest>,
             manifest(R"(,"createdAt":"t")"),
             "error: missing field `created_at` at line 1 column 152"},
        Case{"manifest whose bindings lack a key", &reread<WorkflowManifest>,
             R"({"id":"i","name":"n","sha256":"s","bindings":{},"created_at":"t"})",
             "error: missing field `hasPositive` at line 1 column 47"},
        Case{"manifest as an array", &reread<WorkflowManifest>, "[]",
             "error: invalid length 0, expected struct WorkflowManifest with 7 elements at line "
             "1 column 2"},
        Case{"history image with a filename only", &reread<HistoryImage>, R"({"filename":"a.png"})",
             R"({"filename":"a.png","subfolder":"","type":""})"},
        Case{"history image without filename", &reread<HistoryImage>, R"({"type":"output"})",
             "error: missing field `filename` at line 1 column 17"},
        Case{"history output of other kinds", &reread<HistoryOutput>,
             R"({"gifs":[{"filename":"a.gif"}]})", R"({"images":null,"animated":null})"},
        Case{"history output with a string flag", &reread<HistoryOutput>, R"({"animated":["yes"]})",
             "error: invalid type: string \"yes\", expected a boolean at line 1 column 18"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::to_string(param.index); });

TEST(ManifestWriting, IsPrettyWithTheProfileLineKept) {
    // Bindings, warnings and profile are left at their defaults, which is what the checks below
    // look at.
    WorkflowManifest manifest{.id = "i", .name = "n", .sha256 = "s", .created_at = "t"};
    const std::string text = json::to_pretty_text(manifest);
    // The leading newline and two blanks pin the indentation as well as the key, so compact output
    // would fail here.
    EXPECT_NE(text.find("\n  \"profile\": null"), std::string::npos) << text;
    // One level deeper the indentation is four blanks, and hasPositive has to be the first key of
    // the bindings.
    EXPECT_NE(text.find("\n  \"bindings\": {\n    \"hasPositive\": false,"), std::string::npos)
        << text;
    // A manifest without a profile still yields a usable one in the workflow info, with the family
    // "unknown" in place of an empty value.
    EXPECT_EQ(workflow_info_from_manifest(manifest).profile.family, "unknown");
    EXPECT_FALSE(workflow_info_from_manifest(manifest).builtin);
}

TEST(ReadHistoryOutputs, OneBadNodeEmptiesTheWholeEntry) {
    using nlohmann::json;
    // Node 12 has neither images nor animated. It still counts as readable and keeps its entry,
    // which is why two outputs are expected.
    const json good = {
        {"9", {{"images", {{{"filename", "a.png"}, {"type", "output"}}}}, {"animated", {false}}}},
        {"12", {{"text", {"x"}}}}};
    const auto outputs = read_history_outputs(good);
    ASSERT_EQ(outputs.size(), 2u);
    // Stops the test here if images is empty, since the next two checks dereference it.
    ASSERT_TRUE(outputs.at("9").images.has_value());
    EXPECT_EQ(outputs.at("9").images->front().filename, "a.png");
    EXPECT_EQ(outputs.at("9").images->front().type, "output");
    EXPECT_EQ(outputs.at("9").animated, std::vector<bool>{false});
    EXPECT_FALSE(outputs.at("12").images.has_value());

    json bad = good;
    // This image has no filename, the one key HistoryImage insists on. The failure is not confined
    // to node 13: the good nodes 9 and 12 are lost with it.
    bad["13"] = {{"images", {{{"subfolder", "x"}}}}};
    EXPECT_TRUE(read_history_outputs(bad).empty());
    // Wrong shapes give an empty map too, so a caller cannot tell them from an entry without
    // outputs.
    EXPECT_TRUE(read_history_outputs(json{{"9", "text"}}).empty());
    EXPECT_TRUE(read_history_outputs(json(nullptr)).empty());
    EXPECT_TRUE(read_history_outputs(json::array()).empty());
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
