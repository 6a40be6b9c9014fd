// Reading API text into a drivable graph: the refusals by stage and the
// bindings and warnings the tags give.

#include "comfy_workflows/workflow_validation.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvane::imagegen::comfy {
namespace {

// One input text with the exact message it must give. The messages are compared whole, so a change
// of wording in the parser has to be made here too.
struct Case {
    std::string what;
    std::string text;
    std::string error;  // empty: accepted
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class ParseApiWorkflow : public ::testing::TestWithParam<Case> {};

TEST_P(ParseApiWorkflow, RefusesByStage) {
    const auto parsed = parse_api_workflow(GetParam().text);
    if (GetParam().error.empty()) {
        EXPECT_TRUE(parsed.has_value()) << parsed.error();
    } else {
        // Must be fatal: reading error() from a result that holds a value is not allowed.
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), GetParam().error);
    }
}

// A bare member without the outer braces, to be joined to others. It takes id 9, so rows that add
// it must give their own nodes other ids; "9a" is a different key.
constexpr const char* SAVE = R"("9":{"class_type":"SaveImage","inputs":{}})";

// Puts a comma after the given nodes, so they must not be empty. The row without a positive node
// therefore writes its braces itself.
std::string graph(const std::string& nodes) {
    return "{" + nodes + "," + SAVE + "}";
}

// The title in _meta makes this the prompt node, while the id is free. That lets a row add two of
// them and get both ids in the message.
std::string positive(const std::string& id) {
    return "\"" + id +
           R"(":{"class_type":"CLIPTextEncode","inputs":{"text":""},"_meta":{"title":"tol:positive"}})";
}

// Each refused graph is meant to break one rule and satisfy those checked before it. For example,
// "output on a preview" also contains an untagged SaveImage, yet it is refused because the tag
// decides which node is the output. The last row shows that a graph wrapped in a "prompt" member
// is unwrapped and accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseApiWorkflow,
    ::testing::Values(
        Case{"editor save file", R"({"nodes":[],"links":[]})",
             "This is a ComfyUI *save* file (UI format), which cannot be queued. Re-export the "
             "workflow with File → Export (API) in ComfyUI and import that file."},
        Case{"empty", "{}", "Workflow contains no nodes."},
        Case{"array", "[]",
             "Workflow JSON is not a map of nodes. Export with File → Export (API) in ComfyUI."},
        Case{"two positives", graph(positive("10") + "," + positive("9a")),
             "2 nodes are titled 'tol:positive' (ids 10, 9a). Exactly one is allowed."},
        Case{"no positive", "{" + std::string(SAVE) + "}",
             "No node titled 'tol:positive'. Title the node holding your prompt (usually a "
             "CLIPTextEncode) exactly 'tol:positive' and re-export."},
        Case{"reference on another class",
             graph(positive("1") +
                   R"(,"2":{"class_type":"ImageScale","_meta":{"title":"tol:ref:subject"}})"),
             "tol:ref:subject is on a 'ImageScale' node (id 2) — reference slots must be "
             "LoadImage nodes."},
        Case{"output on a preview",
             graph(positive("1") +
                   R"(,"2":{"class_type":"PreviewImage","_meta":{"title":"tol:output"}})"),
             "The tol:output node (id 2) is a 'PreviewImage', not a SaveImage or SaveVideo. "
             "PreviewImage outputs are temporary — ComfyUI writes them to its temp directory and "
             "Tolvane cannot download them. Tag a SaveImage node instead."},
        Case{"preview only", "{" + positive("1") + R"(,"2":{"class_type":"PreviewImage"}})",
             "This workflow has no SaveImage node. PreviewImage outputs are temporary — ComfyUI "
             "writes them to its temp directory and Tolvane cannot download them. Add a "
             "SaveImage node and re-export."},
        Case{"a prompt envelope", R"({"prompt":)" + graph(positive("1")) + R"(,"client_id":"c"})",
             ""}));

// The table rows run under the suite name Texts/ParseApiWorkflow, so this plain TEST can use the
// bare name without mixing two fixture classes in one suite.
TEST(ParseApiWorkflow, DerivesBindingsAndWarnings) {
    const auto parsed = parse_api_workflow(R"({
      "1": {"class_type": "CLIPTextEncode", "inputs": {"text": ""}, "_meta": {"title": "tol:positive"}},
      "2": {"class_type": "LoadImage", "inputs": {"image": "a"}, "_meta": {"title": "tol:ref:item:2"}},
      "3": {"class_type": "LoadImage", "inputs": {"image": "a"}, "_meta": {"title": " tol:ref:subject"}},
      "4": {"class_type": "LoadImage", "inputs": {"image": "a"}, "_meta": {"title": "tol:frame:last"}},
      "5": {"class_type": "Lora", "inputs": {"strength_model": ["6", 0]}, "_meta": {"title": "tol:turbo"}},
      "6": {"class_type": "X", "_meta": {"title": "tol:Positive"}},
      "7": {"class_type": "SaveImage", "_meta": {"title": "tol:output"}}})");
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    // Subject comes first although its node follows the item's, so the slots are not in node
    // order. Its title also starts with a space, which is trimmed.
    EXPECT_EQ(parsed->bindings.ref_slots, (std::vector<std::string>{"subject", "item:2"}));
    EXPECT_EQ(parsed->bindings.frame_slots, std::vector<std::string>{"last"});
    // The strength is a link to node 6 and not a number, so there is no value to change. The tag
    // is dropped with a warning and the graph stays usable.
    EXPECT_FALSE(parsed->bindings.has_turbo);
    EXPECT_EQ(parsed->bindings.output_kind, "image");
    // Compares the whole list, so the order matters and an extra warning fails too. Node 6 shows
    // that tags are case-sensitive: 'tol:Positive' counts neither as a second prompt node nor as
    // an error.
    EXPECT_EQ(parsed->warnings,
              (std::vector<std::string>{
                  "The tol:turbo node (id 5, class 'Lora') has no scalar 'strength_model' input, "
                  "so the quality tier cannot bypass it — the tag is ignored.",
                  "Unrecognized tag 'tol:Positive' — ignored.",
                  "No node is titled 'tol:params' — seed, steps, cfg and size are never "
                  "injected, so every variation renders the seed baked into the workflow.",
                  "tol:frame:* tags are VIDEO slots; the image path never fills them, so this "
                  "workflow cannot render stills. Remove the frame tags, or give the graph a "
                  "SaveVideo output."}));
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
