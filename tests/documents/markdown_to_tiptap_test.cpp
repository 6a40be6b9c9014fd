// Markdown documents to TipTap documents: the block rules, the written form,
// and paragraph ids carried over from a previous sidecar.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/markdown_to_tiptap.hpp"
#include "documents/paragraph_ids.hpp"
#include "documents/sidecar_outline.hpp"
#include "infra/json/codec.hpp"
#include "tiptap_test_support.hpp"

namespace tolvane::project::tiptap {
namespace {

using nlohmann::json;
using testing::without_ids;

// json::parse throws on malformed output, so a broken conversion fails the calling test here. The
// document is returned by value, so a caller that loops over its content first keeps it in a
// local; a reference into the temporary would dangle.
json document_of(const MarkdownConversion& conversion) {
    return json::parse(conversion.json);
}

json text(std::string value) {
    return {{"type", "text"}, {"text", std::move(value)}};
}
// Builds the expected paragraph with the placeholder id "ID", for comparison with content that
// went through without_ids. An empty value leaves the content key out instead of writing an empty
// array or an empty text node, and the comparisons tell those forms apart.
json para(std::string value) {
    json node{{"type", "paragraph"}, {"attrs", {{"id", "ID"}}}};
    if (!value.empty()) node["content"] = json::array({text(std::move(value))});
    return node;
}
json item(std::string value) {
    return {{"type", "listItem"}, {"content", json::array({para(std::move(value))})}};
}
json task(bool checked, std::string value) {
    return {{"type", "taskItem"},
            {"attrs", {{"checked", checked}}},
            {"content", json::array({para(std::move(value))})}};
}
// A braced argument such as {item("a"), item("b")} arrives as a JSON array, because nlohmann::json
// builds an object from a braced list only when its elements are pairs that start with a string.
json list(std::string type, json items) {
    return {{"type", std::move(type)}, {"content", std::move(items)}};
}
json quote(std::string value) {
    return {{"type", "blockquote"}, {"content", json::array({para(std::move(value))})}};
}
json heading(int level, json content) {
    return {{"type", "heading"}, {"attrs", {{"level", level}}}, {"content", std::move(content)}};
}
json rule() {
    return {{"type", "horizontalRule"}};
}
// The language is a json and not a string so that nullptr can stand for a fence without a
// language, which is written as null. With std::nullopt as value the node has no content key, the
// form expected of an empty code block.
json code(json language, std::optional<std::string> value) {
    json node{{"type", "codeBlock"}, {"attrs", {{"language", std::move(language)}}}};
    if (value) node["content"] = json::array({text(*value)});
    return node;
}
// The expected node is compared whole, so the null colwidth and align have to be written out here.
// An empty value gives a cell that still holds one paragraph, itself without content.
json cell(std::string type, std::string value) {
    return {{"type", std::move(type)},
            {"attrs", {{"colspan", 1}, {"rowspan", 1}, {"colwidth", nullptr}, {"align", nullptr}}},
            {"content", json::array({para(std::move(value))})}};
}
// The values are taken by copy so that each can be moved into its cell, while type is reused for
// the whole row. The number of values is the number of cells: nothing is padded here, so short
// rows are expected as short.
json row(std::string type, std::vector<std::string> values) {
    json cells = json::array();
    for (auto& value : values) cells.push_back(cell(type, std::move(value)));
    return {{"type", "tableRow"}, {"content", std::move(cells)}};
}
// The conversion writes the full attribute set, with null for what markdown cannot give and "left"
// as the alignment. Dropping one of these keys here would make the comparison fail, since a
// missing key and a null differ.
json image(std::string src, std::string alt) {
    return {{"type", "image"},
            {"attrs",
             {{"src", std::move(src)},
              {"alt", std::move(alt)},
              {"title", nullptr},
              {"width", nullptr},
              {"height", nullptr},
              {"align", "left"}}}};
}

struct BlockCase {
    std::string markdown;
    json expected;  // the top-level content, ids as "ID"
};

// Markers count only at the start of a line and need their space: "#Title" and "  - a" stay text.
// Heading levels are capped at 3, so "#### Title" gives level 3, while seven hashes are no heading
// at all. A list goes on while its kind stays the same, so "- a" and "* b" share one, but a blank
// line, a rule or a switch to ordered or task items starts another. The numbers of ordered items
// are dropped. "* * *" is a bullet whose text is an italic space, not a rule.
TEST(MarkdownToTiptap, ClassifiesEachLine) {
    // A table needs a delimiter line under its header: "| - | x |" is none, so the three lines
    // stay paragraphs. Outer pipes are optional and cells beyond the header's count are dropped,
    // so "c | d | e" under two columns keeps c and d. A fence takes its language from the first
    // word, is closed by a line that starts with the backticks but not by an indented one, and
    // runs to the end when left open. An image must be alone on its line, apart from surrounding
    // spaces.
    const std::vector<BlockCase> cases{
        {"", {para("")}},
        {"\n \n\t\n", {para("")}},
        {"Line one\nLine two", {para("Line one"), para("Line two")}},
        {"a\r\nb\r\n", {para("a"), para("b")}},
        {"#### Title", {heading(3, {text("Title")})}},
        {"# One\n## Two\n###### Six",
         {heading(1, {text("One")}), heading(2, {text("Two")}), heading(3, {text("Six")})}},
        {"## *Em* title",
         {heading(2, {{{"type", "text"}, {"text", "Em"}, {"marks", {{{"type", "italic"}}}}},
                      text(" title")})}},
        {"#Title\n####### Title\n# ", {para("#Title"), para("####### Title"), para("# ")}},
        {"  # indented\n  - a", {para("  # indented"), para("  - a")}},
        {"- a\n\n- b", {list("bulletList", {item("a")}), list("bulletList", {item("b")})}},
        {"- a\n* b\ntext", {list("bulletList", {item("a"), item("b")}), para("text")}},
        {"- a\n1. b", {list("bulletList", {item("a")}), list("orderedList", {item("b")})}},
        {"7. one\n3. two", {list("orderedList", {item("one"), item("two")})}},
        {"- a\n- [ ] b", {list("bulletList", {item("a")}), list("taskList", {task(false, "b")})}},
        {"- [x] done\n* [X] Done\n- [ ] todo\n- plain",
         {list("taskList", {task(true, "done"), task(true, "Done"), task(false, "todo")}),
          list("bulletList", {item("plain")})}},
        {"- [ ] a\n\n- [ ] b",
         {list("taskList", {task(false, "a")}), list("taskList", {task(false, "b")})}},
        {"> \n> a\n> b", {quote("a"), quote("b")}},
        {">tight", {quote("tight")}},
        {"---\n***\n___\n----------", {rule(), rule(), rule(), rule()}},
        {"- a\n---\n- b",
         {list("bulletList", {item("a")}), rule(), list("bulletList", {item("b")})}},
        {"* * *",
         {list(
             "bulletList",
             {{{"type", "listItem"},
               {"content",
                {{{"type", "paragraph"},
                  {"attrs", {{"id", "ID"}}},
                  {"content",
                   {{{"type", "text"}, {"text", " "}, {"marks", {{{"type", "italic"}}}}}}}}}}}})}},
        {"| a | b |\n|---|:-:|\n| 1 | 2 |",
         {{{"type", "table"},
           {"content", {row("tableHeader", {"a", "b"}), row("tableCell", {"1", "2"})}}}}},
        {"| a | b |\n| - | x |\n| 1 | 2 |",
         {para("| a | b |"), para("| - | x |"), para("| 1 | 2 |")}},
        {"a | b\n--|--\nc | d | e\n\nafter",
         {{{"type", "table"},
           {"content", {row("tableHeader", {"a", "b"}), row("tableCell", {"c", "d"})}}},
          para("after")}},
        {"- a\n| h |\n|---|",
         {list("bulletList", {item("a")}),
          {{"type", "table"}, {"content", {row("tableHeader", {"h"})}}}}},
        {"```js extra\ncode\n```", {code("js", "code")}},
        {"```\n```", {code(nullptr, std::nullopt)}},
        {"``` \t\n  x\n\n# not a heading\n  ```\n```trailing ignored",
         {code(nullptr, "  x\n\n# not a heading\n  ```")}},
        {"```\nopen", {code(nullptr, "open")}},
        {"```\n", {para("")}},
        {"- a\n```\nb\n```", {list("bulletList", {item("a")}), code(nullptr, "b")}},
        {"![cover](img/c.png)", {image("img/c.png", "cover")}},
        {"  ![](a b.png)  ", {image("a b.png", "")}},
        {"A ![cover](img/c.png) here", {para("A ![cover](img/c.png) here")}},
        // Images from outside the project stay as written text.
        {"![x](http://evil.example/p.png)", {para("![x](http://evil.example/p.png)")}},
        {"![x](/etc/passwd)\n![y](../secret.png)",
         {para("![x](/etc/passwd)"), para("![y](../secret.png)")}},
    };
    for (const auto& c : cases) {
        // Without a previous sidecar the ids are freshly drawn and differ between runs, which is
        // why the content is compared through without_ids.
        const MarkdownConversion conversion = markdown_to_tiptap(c.markdown, std::nullopt);
        const json document = document_of(conversion);
        EXPECT_EQ(document.at("type"), "doc") << c.markdown;
        // The whole content array is compared, so an extra, missing or reordered block fails as
        // well as a wrong one. The markdown is printed to tell which case it was.
        EXPECT_EQ(without_ids(document.at("content")), c.expected) << c.markdown;
    }
}

// Of the six lines only "first" and "  second  " are addressable: the heading, the list item, the
// quote and the blank line are not. The text is handed back untrimmed, with the spaces it was
// written with.
TEST(MarkdownToTiptap, ReturnsTheAddressableParagraphs) {
    const auto conversion =
        markdown_to_tiptap("# H\nfirst\n\n- nested\n  second  \n> q", std::nullopt);
    ASSERT_EQ(conversion.paragraphs.size(), 2u);
    EXPECT_EQ(conversion.paragraphs[0].text, "first");
    EXPECT_EQ(conversion.paragraphs[1].text, "  second  ");
    // The paragraphs handed back must equal, ids included, what a reader gets from the written
    // JSON. If the two drifted apart, a caller could hold ids that the sidecar does not contain.
    EXPECT_EQ(conversion.paragraphs, extract_paragraphs(conversion.json));
    EXPECT_TRUE(markdown_to_tiptap("", std::nullopt).paragraphs.empty());
}

// Text that is not UTF-8 is written repaired; the paragraphs handed back and
// the ids carried over read that same repaired text, so an unchanged
// paragraph keeps its id.
TEST(MarkdownToTiptap, KeepsIdsOfParagraphsThatAreNotUtf8) {
    // The samples cover a lone lead byte, bytes that are invalid anywhere, a two-byte lead without
    // its continuation and a four-byte sequence cut after three. The last one also holds a valid
    // two-byte letter beside the broken text.
    for (const std::string markdown :
         {"caf\xE9", "a\xFF\xFE b\nline \xC3 two", "\xF0\x9F\x98 cut\n\nwhole \xC3\xA9"}) {
        const auto first = markdown_to_tiptap(markdown, std::nullopt);
        EXPECT_EQ(first.paragraphs, extract_paragraphs(first.json)) << markdown;
        // The first output serves as the previous sidecar and holds the repaired text, while the
        // markdown still holds the raw bytes. Matching raw text against repaired text would miss,
        // and the paragraphs would get new ids.
        const auto second = markdown_to_tiptap(markdown, first.json);
        EXPECT_EQ(second.paragraphs, first.paragraphs) << markdown;
    }
    EXPECT_EQ(markdown_to_tiptap("caf\xE9", std::nullopt).paragraphs.at(0).text, "caf\uFFFD");
}

// Cells cost what the markdown holds: a row keeps the cells it was written
// with (up to the header's count), so a wide header over many short rows
// stays about as large as its text.
TEST(MarkdownToTiptap, TableOutputGrowsWithItsTextNotWithHeaderTimesRows) {
    // The markdown comes to 14,002 bytes: two lines of 4,001 and 2,000 rows of 3. Padding each row
    // to the header's 2,000 columns would make about four million cells, against the 4,000 that
    // are actually written.
    std::string markdown;
    for (int column = 0; column < 2000; ++column) markdown += "|a";
    markdown += "\n";
    for (int column = 0; column < 2000; ++column) markdown += "|-";
    markdown += "\n";
    for (int body_row = 0; body_row < 2000; ++body_row) markdown += "|b\n";
    ASSERT_LT(markdown.size(), 16'500u);
    const auto conversion = markdown_to_tiptap(markdown, std::nullopt);
    // About 1.4 million bytes are allowed here, far below what four million cells would need.
    EXPECT_LT(conversion.json.size(), 100 * markdown.size());
    const json table = document_of(conversion)["content"][0];
    EXPECT_EQ(table["content"].size(), 2001u);
    EXPECT_EQ(table["content"][0]["content"].size(), 2000u);
    // A body row written with one cell has one cell in the output, with no empty ones added up to
    // the header's width.
    EXPECT_EQ(without_ids(table["content"][1]), row("tableCell", {"b"}));
}

// Collects every paragraph id of a node, nested ones too.
void collect_ids(const json& node, std::vector<std::string>& ids) {
    // Objects and arrays are both accepted, so a caller can pass a document, a single block or a
    // content array. Ids are collected in document order, and at() throws for a paragraph without
    // an id, which fails the test.
    if (node.is_object()) {
        if (node.value("type", "") == "paragraph") ids.push_back(node.at("attrs").at("id"));
        if (node.contains("content")) collect_ids(node["content"], ids);
    } else if (node.is_array()) {
        for (const auto& child : node) collect_ids(child, ids);
    }
}

// One round yields six paragraphs: the plain line, the list item, the quote, the header cell, the
// body cell and the task. The texts repeat 300 times, so ids derived from text alone would
// collide.
TEST(MarkdownToTiptap, GivesEveryParagraphADistinctId) {
    std::string markdown;
    for (int i = 0; i < 300; ++i)
        markdown += "Same line\n- item\n> quote\n| a |\n|---|\n| b |\n\n- [ ] task\n";
    const auto conversion = markdown_to_tiptap(markdown, std::nullopt);
    std::vector<std::string> ids;
    collect_ids(document_of(conversion), ids);
    EXPECT_EQ(ids.size(), 300u * 6);
    // A set drops repeats, so equal sizes mean that no id occurs twice among the 1,800.
    const std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    for (const auto& id : ids) EXPECT_TRUE(id.size() == 10 && id.starts_with("p_")) << id;
}

// Makes ids predictable by handing out 0, 1, 2 and so on, wrapping after 63. The count carries on
// between calls to fill, so a later draw does not start again at 0 and repeat the first one.
class CountingSource final : public RandomSource {
public:
    void fill(std::span<unsigned char> out) override {
        for (unsigned char& byte : out) byte = static_cast<unsigned char>(m_next++ % 64);
    }

private:
    unsigned m_next = 0;
};

TEST(MarkdownToTiptap, WritesCompactJsonWithSortedKeys) {
    CountingSource source;
    // Declared after source, so it is destroyed first and the source outlives the scope that
    // refers to it.
    const ScopedRandomSource scoped(source);
    const auto conversion = markdown_to_tiptap("**hi**\n```js\nx\n```", std::nullopt);
    // The text is compared byte for byte, because parsing it would hide the key order and any
    // white space. Bytes 0 to 7 give the id p_useandom; the code block has no paragraph and so no
    // id. Within each object the keys are in alphabetical order, as in marks, text, type.
    EXPECT_EQ(conversion.json,
              R"j({"content":[{"attrs":{"id":"p_useandom"},"content":[{"marks":[{"type":"bold"}],)j"
              R"j("text":"hi","type":"text"}],"type":"paragraph"},{"attrs":{"language":"js"},)j"
              R"j("content":[{"text":"x","type":"text"}],"type":"codeBlock"}],"type":"doc"})j");
}

json previous_doc(json content) {
    return {{"type", "doc"}, {"content", std::move(content)}};
}
// Unlike para, this writes the given id and keeps the content key even when the array is empty, so
// a blank previous paragraph can be described too.
json previous_para(std::string id, json content) {
    return {
        {"type", "paragraph"}, {"attrs", {{"id", std::move(id)}}}, {"content", std::move(content)}};
}
json hard_break() {
    return {{"type", "hardBreak"}};
}

// Other blocks are skipped, so an index into the result counts top-level paragraphs and not
// blocks. Blank paragraphs are included, unlike in conversion.paragraphs.
std::vector<std::string> top_level_ids(const MarkdownConversion& conversion) {
    std::vector<std::string> ids;
    const json document = document_of(conversion);
    for (const auto& node : document.at("content"))
        if (node.at("type") == "paragraph") ids.push_back(node.at("attrs").at("id"));
    return ids;
}

// Comparing the paragraphs covers both id and text for Intro, Middle and End. Index 1 of the
// content is the bullet list, whose nested paragraph is drawn anew in each conversion. Two such
// ids agree by chance once in 64^8 draws, so the inequality is reliable.
TEST(MarkdownToTiptap, KeepsIdsOfUnchangedParagraphsAcrossConversions) {
    const std::string markdown = "Intro\n- nested\nMiddle\n> quoted\n\nEnd";
    const auto first = markdown_to_tiptap(markdown, std::nullopt);
    const auto second = markdown_to_tiptap(markdown, first.json);
    EXPECT_EQ(second.paragraphs, first.paragraphs);
    std::vector<std::string> first_nested;
    std::vector<std::string> second_nested;
    collect_ids(document_of(first)["content"][1], first_nested);
    collect_ids(document_of(second)["content"][1], second_nested);
    EXPECT_NE(first_nested, second_nested);  // nested paragraphs are never carried
}

// "Alpha" finds "  Alpha " because both sides are trimmed before matching, and Beta keeps p_B
// although it moved to the front. "New" sits where Beta used to be, and must not pick up the id
// left over from the deleted Gamma either. The trailing blank lines add no paragraph.
TEST(MarkdownToTiptap, CarriesIdsByTrimmedTextNotPosition) {
    const json previous =
        previous_doc({previous_para("p_A", {text("  Alpha ")}),
                      previous_para("p_B", {text("Beta")}), previous_para("p_C", {text("Gamma")})});
    const auto conversion = markdown_to_tiptap("Beta\nNew\nAlpha\n\n", previous.dump());
    const auto ids = top_level_ids(conversion);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], "p_B");
    EXPECT_NE(ids[1], "p_C");
    EXPECT_EQ(ids[2], "p_A");
}

// A previous id is used up once it has been matched: the first two lines take p_A and p_B in
// document order, and the third finds nothing left and gets a fresh id.
TEST(MarkdownToTiptap, EqualTextsTakeThePreviousIdsInOrder) {
    const json previous =
        previous_doc({previous_para("p_A", {text("Same")}), previous_para("p_B", {text("Same")})});
    const auto ids = top_level_ids(markdown_to_tiptap("Same\nSame\nSame", previous.dump()));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], "p_A");
    EXPECT_EQ(ids[1], "p_B");
    EXPECT_NE(ids[2], "p_A");
    EXPECT_NE(ids[2], "p_B");
}

// X takes p_dup first. Y also matches its previous paragraph by text, but the id is gone by then,
// and carrying it would give two paragraphs one id. Z matches an empty id, which is replaced by a
// fresh one of ten characters.
TEST(MarkdownToTiptap, NeverReusesAnEmptyOrTakenPreviousId) {
    const json previous =
        previous_doc({previous_para("p_dup", {text("X")}), previous_para("p_dup", {text("Y")}),
                      previous_para("", {text("Z")})});
    const auto ids = top_level_ids(markdown_to_tiptap("X\nY\nZ", previous.dump()));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0], "p_dup");
    EXPECT_NE(ids[1], "p_dup");
    EXPECT_EQ(ids[2].size(), 10u);
}

TEST(MarkdownToTiptap, BlankParagraphsAndUnusablePreviousSidecarsGetFreshIds) {
    // Truncated JSON, an array, a content that is not an array and a null are treated as having
    // nothing to carry over. The conversion must neither throw nor lose the text.
    for (const std::string previous : {"{", "[]", R"j({"content":{}})j", "null"}) {
        const auto conversion = markdown_to_tiptap("Alpha", previous);
        EXPECT_EQ(conversion.paragraphs.size(), 1u) << previous;
        EXPECT_EQ(conversion.paragraphs[0].text, "Alpha");
    }
    // Empty markdown still gives one blank paragraph, so index 0 exists. Blank text is no ground
    // for a match, or unrelated empty paragraphs would inherit each other's ids.
    const json previous = previous_doc({previous_para("p_blank", json::array())});
    EXPECT_NE(top_level_ids(markdown_to_tiptap("", previous.dump()))[0], "p_blank");
}

// Markdown lines normally become one paragraph each, so this text alone would give four. Since the
// two middle lines equal the segments of p_A in order, they are joined again with the hard break
// and the old id, which leaves three blocks.
TEST(MarkdownToTiptap, RejoinsLinesOfAHardBrokenParagraph) {
    const json previous =
        previous_doc({previous_para("p_A", {text("Line one"), hard_break(), text("Line two")})});
    const auto conversion =
        markdown_to_tiptap("Before\nLine one\nLine two\nAfter", previous.dump());
    const json document = document_of(conversion);
    const json& content = document.at("content");
    ASSERT_EQ(content.size(), 3u);
    EXPECT_EQ(content[1], json({{"type", "paragraph"},
                                {"attrs", {{"id", "p_A"}}},
                                {"content", {text("Line one"), hard_break(), text("Line two")}}}));
}

// At the first "a" both p_AB and p_ABC fit, and the longer run wins. p_XY has an empty part
// between its two breaks, so it offers no segments and x and y stay apart. The last "a" is
// followed by a list item and not by a paragraph b, so p_AB stays unused.
TEST(MarkdownToTiptap, RejoinTakesTheLongestRunAndOnlyWholeRuns) {
    const json previous = previous_doc(
        {previous_para("p_AB", {text("a"), hard_break(), text("b")}),
         previous_para("p_ABC", {text("a"), hard_break(), text("b"), hard_break(), text("c")}),
         previous_para("p_XY", {text("x"), hard_break(), hard_break(), text("y")})});
    const auto conversion = markdown_to_tiptap("a\nb\nc\n\nx\ny\n\na\n- b", previous.dump());
    const auto ids = top_level_ids(conversion);
    ASSERT_EQ(ids.size(), 4u);  // "abc" joined; x, y and the lone a stay apart
    EXPECT_EQ(ids[0], "p_ABC");
    // The joined text has no separator because a hard break adds nothing to a paragraph's plain
    // text.
    EXPECT_EQ(conversion.paragraphs[0].text, "abc");
    EXPECT_EQ(conversion.paragraphs[1].text, "x");
    EXPECT_EQ(conversion.paragraphs[2].text, "y");
}

json marked(std::string value, json marks) {
    json node = text(std::move(value));
    node["marks"] = std::move(marks);
    return node;
}
// Null attrs leave the key out, since a plain mark such as bold is written without one and an
// explicit null would not compare equal.
json mark(std::string type, json attrs = nullptr) {
    json node{{"type", std::move(type)}};
    if (!attrs.is_null()) node["attrs"] = std::move(attrs);
    return node;
}

// In both outcomes the first paragraph keeps the id p_A; the flag decides whether its marks and
// attributes survive as well.
struct KeptNodeCase {
    std::string name;
    json previous_content;  // of the first paragraph, "p_A"
    std::string line;       // the first paragraph's line in the changed markdown
    bool kept;              // its whole previous node, or only its id
};

// Another program fixed a typo in the second paragraph; the first paragraph keeps
// what its markdown cannot say (colours, a highlight's colour, a link's target)
// while the markdown still says the same of it.
TEST(MarkdownToTiptap, AParagraphMarkdownSaysTheSameOfKeepsItsWholePreviousNode) {
    const json red = mark("textStyle", {{"color", "#e03131"}});
    // What decides is whether the previous node, put into markdown terms, says the same as the new
    // line. "bo" and "ld" differ in colour but are both bold, so together they equal "**bold**"
    // and the colour survives. A line "word" for a bold red word has the same letters but lost its
    // bold, so the previous node is dropped, red included. A changed link target counts as a
    // difference in the same way.
    const std::vector<KeptNodeCase> cases{
        {"a coloured word",
         {text("The "), marked("red", {red}), text(" door.")},
         "The red door.",
         true},
        {"a colour over part of a bold run",
         {marked("bo", {mark("bold")}), marked("ld", {mark("bold"), red})},
         "**bold**",
         true},
        {"a highlight's colour",
         {marked("bright", {mark("highlight", {{"color", "#ffec99"}})})},
         "==bright==",
         true},
        {"a link's target and rel",
         {marked("go", {mark("link", {{"href", "https://example.com"},
                                      {"target", "_blank"},
                                      {"rel", "noopener"}})})},
         "[go](https://example.com)",
         true},
        {"a bold word the other program made plain",
         {marked("word", {mark("bold"), red})},
         "word",
         false},
        {"a word the other program made bold", {marked("word", {red})}, "**word**", false},
        {"a link the other program pointed elsewhere",
         {marked("go", {mark("link", {{"href", "https://example.com"}, {"target", "_blank"}})})},
         "[go](https://example.org)",
         false},
    };
    for (const auto& [name, content, line, kept] : cases) {
        const json previous_first = previous_para("p_A", content);
        const json previous =
            previous_doc({previous_first, previous_para("p_B", {text("A tpyo here.")})});
        // The second line changes in every case, so the document as a whole differs from the
        // previous one and the first paragraph has to be judged separately.
        const auto conversion = markdown_to_tiptap(line + "\nA typo here.\n", previous.dump());
        const json document = document_of(conversion);
        // A node taken over from the previous sidecar must come out in the same compact form as
        // the rest, so writing the parsed result again has to reproduce the output exactly.
        EXPECT_EQ(conversion.json, tolvane::json::write_compact(document)) << name;
        const json& first = document["content"][0];
        EXPECT_EQ(first["attrs"]["id"], "p_A") << name;
        if (kept) {
            EXPECT_EQ(first, previous_first) << name;
        } else {
            // When the previous node is not kept, the expected one is what the line gives without
            // any sidecar, with only the id replaced. This shows that no old mark leaks into the
            // new node.
            json converted = document_of(markdown_to_tiptap(line, std::nullopt))["content"][0];
            converted["attrs"]["id"] = "p_A";
            EXPECT_EQ(first, converted) << name;
        }
        EXPECT_EQ(document["content"][1]["content"], json::array({text("A typo here.")})) << name;
        // The trimmed text changed from "tpyo" to "typo", so there is no match to carry p_B,
        // however small the edit.
        EXPECT_NE(document["content"][1]["attrs"]["id"], "p_B") << name;
    }
}

// Neighbouring text nodes between two breaks form one segment, so "b" and "c" give "bc", and the
// segments keep their outer spaces. A paragraph without a break has none, and a blank part at the
// start, middle or end rules out the whole paragraph, because a blank markdown line could not be
// matched to it.
TEST(HardBreakSegments, SplitsOnlyIntoNonBlankParts) {
    const std::vector<std::pair<json, std::optional<std::vector<std::string>>>> cases{
        {previous_para("p", {text("a"), hard_break(), text("b"), text("c")}),
         std::vector<std::string>{"a", "bc"}},
        {previous_para("p", {text(" a "), hard_break(), text(" b ")}),
         std::vector<std::string>{" a ", " b "}},
        {previous_para("p", {text("a")}), std::nullopt},
        {previous_para("p", {hard_break(), text("a")}), std::nullopt},
        {previous_para("p", {text("a"), hard_break()}), std::nullopt},
        {previous_para("p", {text("a"), hard_break(), text(" "), hard_break(), text("b")}),
         std::nullopt},
        {previous_para("p", json::array()), std::nullopt},
        {json("paragraph"), std::nullopt},
    };
    for (const auto& [node, expected] : cases) {
        const auto outline = read_sidecar_outline(previous_doc({node}).dump());
        ASSERT_TRUE(outline) << node.dump();
        // Nodes that are no usable paragraph may leave the outline empty, and front() on an empty
        // vector is undefined. An empty outline therefore counts as having no segments.
        EXPECT_EQ(outline->empty() ? std::nullopt : outline->front().segments, expected)
            << node.dump();
    }
}

// The fixtures, each converted and checked for what it shows.
TEST(MarkdownFixtures, LinkTargetsKeepTheirUnderscoresAndStars) {
    const auto conversion = markdown_to_tiptap(
        testing::read_document_fixture("link_with_underscores.md"), std::nullopt);
    std::vector<std::string> hrefs;
    const json document = document_of(conversion);
    for (const auto& node : document["content"])
        for (const auto& inline_node : node.value("content", json::array()))
            for (const auto& mark : inline_node.value("marks", json::array()))
                if (mark.at("type") == "link") hrefs.push_back(mark["attrs"]["href"]);
    // In running text, underscores and stars mark emphasis. The targets must reach href with these
    // characters intact, and in the order in which the links were written.
    EXPECT_EQ(hrefs, (std::vector<std::string>{"http://example.com/a_b_c_d",
                                               "https://x.org/__init__/*star*", "mailto:a_b@c.d",
                                               "chapters/first_draft_v2.md"}));
}

TEST(MarkdownFixtures, UnsafeLinksAndForeignImagesLoseTheirPower) {
    const auto conversion =
        markdown_to_tiptap(testing::read_document_fixture("unsafe_links.md"), std::nullopt);
    // Since text() carries no marks, comparing with para("click") also shows that no link mark
    // remains. The two images outside the project are expected as their written markdown, and the
    // relative one as a real image node.
    const json expected = json::array(
        {para("click"), para("data"), para("![tracker](http://evil.example/pixel.png)"),
         image("assets/images/cover.png", "cover"), para("![secret](../../etc/passwd)")});
    // "click" is followed by the ")" that the target pattern leaves behind.
    json content = without_ids(document_of(conversion)["content"]);
    // The leftover ")" is checked as a text node of its own and then removed, so that the rest can
    // be compared with the simple expected list.
    EXPECT_EQ(content[0]["content"], json::array({text("click"), text(")")}));
    content[0]["content"].erase(1);
    EXPECT_EQ(content, expected);
}

TEST(MarkdownFixtures, TasksListsTablesCodeAndMixedBlocks) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"task_list.md", {"taskList", "bulletList", "orderedList"}},
        {"table.md", {"table", "paragraph"}},
        {"code_blocks.md", {"codeBlock", "codeBlock", "paragraph"}},
        {"blocks_mixed.md",
         {"paragraph", "paragraph", "blockquote", "blockquote", "horizontalRule", "horizontalRule",
          "bulletList", "heading", "paragraph", "paragraph"}},
    };
    for (const auto& [fixture, types] : cases) {
        const auto conversion =
            markdown_to_tiptap(testing::read_document_fixture(fixture), std::nullopt);
        std::vector<std::string> seen;
        const json document = document_of(conversion);
        for (const auto& node : document["content"]) seen.push_back(node["type"]);
        EXPECT_EQ(seen, types) << fixture;
    }
    const auto table = markdown_to_tiptap(testing::read_document_fixture("table.md"), std::nullopt);
    // A cell's text may itself contain a pipe, as in "rain | wind". The second row was written
    // with two cells and stays at two under the three headers.
    EXPECT_EQ(without_ids(document_of(table)["content"][0]["content"]),
              json::array({row("tableHeader", {"Scene", "Page", "Notes"}),
                           row("tableCell", {"1", "3", "rain | wind"}),
                           row("tableCell", {"2", "7"}), row("tableCell", {"3", "9", "x"})}));
    const auto code_doc =
        markdown_to_tiptap(testing::read_document_fixture("code_blocks.md"), std::nullopt);
    // The blank line inside the function and the indentation after it belong to the code and are
    // kept.
    EXPECT_EQ(document_of(code_doc)["content"][0], code("python", "def f():\n\n    return 1"));
    EXPECT_EQ(document_of(code_doc)["content"][1], code(nullptr, std::nullopt));
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// How a shape's table comes out: as cells, or as the lines of text it was written in.
enum class TableForm { None, Cells, Lines };

// The name becomes part of the test's name through the generator below, so it has to be unique and
// made up of letters, digits and underscores, as GoogleTest demands.
struct ShapeCase {
    std::string name;
    std::string markdown;
    TableForm table;
};

// Line ends are added after the header and the delimiter but not after the rows, so row has to
// bring its own newline or all rows would run together.
std::string table(std::string_view header, std::string_view delimiter, std::string_view row,
                  std::size_t rows) {
    return std::string(header) + "\n" + std::string(delimiter) + "\n" + repeated(row, rows);
}

class MarkdownShapes : public ::testing::TestWithParam<ShapeCase> {};

// What a markdown's shape may cost: the JSON stays within 64 bytes per byte of
// the markdown (one-letter lines of text take 56), beyond the 16,384 cells a
// document's tables always keep at up to 200 bytes each. A table whose cells
// would cost more is kept as its lines of text, before its cells are built.
TEST_P(MarkdownShapes, CostNoMoreThanTheirLength) {
    const ShapeCase& shape = GetParam();
    const MarkdownConversion conversion = markdown_to_tiptap(shape.markdown, std::nullopt);
    EXPECT_LE(conversion.json.size(), 64 * shape.markdown.size() + 200 * 16'384);
    // Searching the raw JSON works because the output has no spaces, and the closing quote keeps
    // "tableRow" from matching. Quotes inside document text are escaped, so text cannot match
    // either.
    EXPECT_EQ(conversion.json.find(R"("type":"table")") != std::string::npos,
              shape.table == TableForm::Cells);
    if (shape.table == TableForm::Lines) {
        // A table kept as lines turns its first line into the first paragraph, so the header must
        // come back exactly as written.
        const std::string_view header(shape.markdown.data(), shape.markdown.find('\n'));
        ASSERT_FALSE(conversion.paragraphs.empty());
        EXPECT_EQ(conversion.paragraphs.front().text, header);
        EXPECT_EQ(conversion.tables_kept_as_text, 1u);
    }
}

// The choice depends on text per cell. "a|" spends 2 bytes on a cell, which allows 128 bytes of
// JSON at 64 per byte, less than the 200 a cell may take; with 120,300 cells the table stays text.
// The rows of many_full_rows have 27 bytes for 4 cells, about 430 bytes of JSON each, so 80,004
// cells are fine. The wide header makes just 4,000 cells, below the 16,384 that are kept
// regardless.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MarkdownShapes,
    ::testing::Values(
        ShapeCase{"one_letter_cells",
                  table(repeated("a|", 300), repeated("-|", 300), repeated("a|", 300) + "\n", 400),
                  TableForm::Lines},
        ShapeCase{
            "empty_cells",
            table(repeated("|", 300), repeated("|-", 299) + "|", repeated("|", 300) + "\n", 200),
            TableForm::Lines},
        ShapeCase{"wide_header_over_one_cell_rows",
                  table(repeated("| h ", 2'000) + "|", repeated("|-", 2'000) + "|", "x|\n", 2'000),
                  TableForm::Cells},
        ShapeCase{"many_full_rows",
                  table("| Shot | Length | Light | Kept |", "|---|---|---|---|",
                        "| Wide | 4s | dawn | yes |\n", 20'000),
                  TableForm::Cells},
        ShapeCase{"deep_list", repeated("- ", 5'000) + "x\n", TableForm::None},
        ShapeCase{"many_lists", repeated("- a\n1. b\n- [ ] c\n", 20'000), TableForm::None},
        ShapeCase{"one_letter_lines", repeated("a\n", 100'000), TableForm::None}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace tolvane::project::tiptap
