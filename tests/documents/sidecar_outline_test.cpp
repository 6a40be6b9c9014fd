// The sidecar outline reader against nlohmann's parser: the same texts are
// refused, and the same top-level paragraphs come out of those it accepts.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "documents/sidecar_outline.hpp"
#include "documents/tiptap_text.hpp"

namespace tolvane::project::tiptap {
namespace {

using nlohmann::json;

// What the outline should hold, read through a parsed value.
std::optional<std::vector<std::pair<std::string, std::string>>> expected_outline(
    std::string_view text) {
    // The last argument turns exceptions off, so a text that is not JSON gives a discarded value
    // instead of a throw. That makes a refusal something the comparison below can test for.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    const auto content = document.find("content");
    // With a repeated key the parser keeps the last value. A good array followed by "content":7 is
    // therefore refused here, and the reverse order is accepted.
    if (content == document.end() || !content->is_array()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> paragraphs;
    for (const json& node : *content) {
        // The object check must come first, since value() throws on anything else. A node without
        // a type gets null as its default, which differs from "paragraph" and is skipped like any
        // other kind of node.
        if (!node.is_object() || node.value("type", json()) != "paragraph") continue;
        const auto attrs = node.find("attrs");
        if (attrs == node.end() || !attrs->is_object()) continue;
        const auto id = attrs->find("id");
        // An id of another type drops the paragraph but not the document: {"id":7} is passed over
        // and a later {"id":"ok"} is still listed.
        if (id == attrs->end() || !id->is_string()) continue;
        // Paragraphs are kept in document order, and repeated ids are not merged.
        paragraphs.emplace_back(id->get<std::string>(), node_plain_text(node));
    }
    // An empty list is an answer, not a refusal: {"content":[]} comes back as an empty vector,
    // while [] comes back as nullopt.
    return paragraphs;
}

TEST(SidecarOutline, JudgesAndReadsTextsAsTheValueParserDoes) {
    // The rows carry no expected result, because expected_outline supplies it; a new text can
    // simply be added. The number rows turn on the value, not on its length. 1e400 and four
    // hundred nines exceed a double and are refused. 1e-400 merely rounds to zero and is accepted,
    // and so is a fraction with 400 zeros before 1e300, which comes to about 1e-101. The \x
    // escapes put single raw bytes into the text, so that broken UTF-8 can be written in a source
    // file.
    const std::vector<std::string> cases{
        // Not JSON, or JSON of the wrong shape.
        "",
        " ",
        "{",
        "}",
        "[]",
        "null",
        "42",
        R"("doc")",
        R"({"content":{}})",
        R"({"content":[]} x)",
        R"({"content":[],})",
        R"({"content":[1,]})",
        R"({,"content":[]})",
        R"({"content" [] })",
        R"({'content':[]})",
        R"({"content":[]}/**/)",
        // Numbers: the grammar, and those too large for a double.
        R"({"n":01,"content":[]})",
        R"({"n":-,"content":[]})",
        R"({"n":1.,"content":[]})",
        R"({"n":.5,"content":[]})",
        R"({"n":1e,"content":[]})",
        R"({"n":1e+,"content":[]})",
        R"({"n":+1,"content":[]})",
        R"({"n":-0.0e-0,"content":[]})",
        R"({"n":123456789012345678901234567890,"content":[]})",
        R"({"n":1e400,"content":[]})",
        R"({"n":-1.5E+309,"content":[]})",
        R"({"n":1e-400,"content":[]})",
        R"({"n":0.000001e-330,"content":[]})",
        R"({"n":)" + std::string(400, '9') + R"(,"content":[]})",
        R"({"n":0.)" + std::string(400, '0') + R"(1e300,"content":[]})",
        R"({"n":[true,false,null],"content":[]})",
        R"({"n":tru,"content":[]})",
        R"({"n":nullx,"content":[]})",
        // Strings: escapes, surrogates, control characters and UTF-8.
        R"({"content":[{"type":"paragraph","attrs":{"id":"a"},"content":[{"type":"text","text":"\u00e9\ud83d\ude00\n\/\"\\"}]}]})",
        R"({"content":[{"type":"paragraph","attrs":{"id":"\u0000"},"content":[{"type":"text","text":"x"}]}]})",
        R"({"s":"\ud800","content":[]})",
        R"({"s":"\udc00","content":[]})",
        R"({"s":"\ud800\u0041","content":[]})",
        R"({"s":"\u12G4","content":[]})",
        R"({"s":"\x","content":[]})",
        "{\"s\":\"a\tb\",\"content\":[]}",
        "{\"s\":\"\x7f\",\"content\":[]}",
        "{\"s\":\"\xC3\xA9\",\"content\":[]}",
        "{\"s\":\"\xC3\",\"content\":[]}",
        "{\"s\":\"\xC0\xAF\",\"content\":[]}",
        "{\"s\":\"\xED\xA0\x80\",\"content\":[]}",
        "{\"s\":\"\xF4\x90\x80\x80\",\"content\":[]}",
        "{\"s\":\"\xF0\x9F\x98\x80\",\"content\":[]}",
        "{\"s\":\"unterminated,\"content\":[]}",
        // A byte order mark is skipped only at the very start.
        "\xEF\xBB\xBF{\"content\":[]}",
        "\xEF\xBB{\"content\":[]}",
        " \xEF\xBB\xBF{\"content\":[]}",
        // Repeated keys: the last one counts, at every level.
        R"({"content":[{"type":"paragraph","attrs":{"id":"a"}}],"content":7})",
        R"({"content":7,"content":[{"type":"paragraph","attrs":{"id":"a"}}]})",
        R"({"content":[{"type":"paragraph","type":"heading","attrs":{"id":"a"}}]})",
        R"({"content":[{"type":"heading","type":"paragraph","attrs":{"id":"b","id":"c"}}]})",
        R"({"content":[{"type":"paragraph","attrs":{"id":"a"},"attrs":{"x":1}}]})",
        R"({"content":[{"type":"paragraph","attrs":{"id":"a"},)"
        R"("content":[{"type":"text","text":"one"}],"content":[{"type":"text","text":"two"}]}]})",
        R"({"content":[{"type":"paragraph","attrs":{"id":"a"},)"
        R"("content":[{"text":"x","type":"text","text":"y"}]}]})",
        // Escaped keys are the same keys.
        R"({"\u0063ontent":[{"\u0074ype":"paragraph","attrs":{"id":"a"},"content":[{"type":"text","text":"k"}]}]})",
        // Plain text: text nodes only, through any nesting, whatever the key order.
        R"({"content":[{"content":[{"text":"a","type":"text"},{"type":"hardBreak"},)"
        R"({"type":"x","content":[{"type":"text","text":"b"},[{"type":"text","text":"no"}],"s"]},)"
        R"({"type":"text","text":5},{"type":"text","content":[{"type":"text","text":"no"}]}],)"
        R"("attrs":{"id":"p"},"type":"paragraph"}]})",
        R"({"content":[{"type":"paragraph","attrs":{"id":7}},{"type":"paragraph","attrs":[]},)"
        R"({"type":"Paragraph","attrs":{"id":"c"}},3,"x",{"type":"paragraph","attrs":{"id":"ok"}}]})",
        R"([{"content":[{"type":"paragraph","attrs":{"id":"a"}}]}])",
        "  {\r\n\t\"content\" : [ ] }\n ",
    };
    for (const std::string& text : cases) {
        const auto outline = read_sidecar_outline(text);
        const auto expected = expected_outline(text);
        // Both sides must agree on accepting the text before their contents are compared. The
        // assertion also guards the dereference of expected further down, which is reached just
        // when both hold a value. A mismatch ends the test, so later rows are not run.
        ASSERT_EQ(outline.has_value(), expected.has_value()) << json(text).dump();
        // A text both sides refuse has nothing more to compare.
        if (!outline) continue;
        // The outline's own type is copied into pairs so that it can be compared with the
        // reference in one step, order included.
        std::vector<std::pair<std::string, std::string>> seen;
        for (const OutlineParagraph& paragraph : *outline)
            seen.emplace_back(paragraph.id, paragraph.text);
        // A mismatch here is reported without stopping, so the remaining rows still run.
        EXPECT_EQ(seen, *expected) << text;
    }
}

TEST(SidecarOutline, ReadsAnyDepth) {
    // Opens four levels, the document, its content array, the paragraph and the paragraph's
    // content array, and leaves them open for the nodes added below.
    std::string text = R"({"content":[{"type":"paragraph","attrs":{"id":"deep"},"content":[)";
    // Each round adds an object and an array, so the text nests 200,000 levels below the
    // paragraph. A reader that called itself for each level would need that many stack frames.
    constexpr int DEPTH = 100000;
    for (int i = 0; i < DEPTH; ++i) text += R"({"type":"x","content":[)";
    // The innermost node closes its own brace, so the loop after it closes just the wrappers.
    text += R"({"type":"text","text":"down here"})";
    for (int i = 0; i < DEPTH; ++i) text += "]}";
    // Closes the four levels opened at the start, innermost first.
    text += "]}]}";
    const auto outline = read_sidecar_outline(text);
    ASSERT_TRUE(outline);
    // The wrappers are not top-level nodes, so the outline holds the one paragraph however deep
    // its content goes.
    ASSERT_EQ(outline->size(), 1u);
    // The expected text is spelled out here and not taken from expected_outline. The wrappers are
    // of an unknown type, yet the text inside them still counts towards the paragraph.
    EXPECT_EQ(outline->front().text, "down here");
}

}  // namespace
}  // namespace tolvane::project::tiptap
