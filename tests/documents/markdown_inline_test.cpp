// Inline markdown to text nodes with marks, the link and image policy, and the
// small text helpers of the node builders.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "documents/link_policy.hpp"
#include "documents/markdown_inline.hpp"
#include "documents/tiptap_nodes.hpp"
#include "documents/tiptap_writer.hpp"

namespace tolvane::project::tiptap {
namespace {

using nlohmann::json;

struct InlineCase {
    std::string markdown;
    std::string expected;  // the inline nodes as JSON text
};

// The raw strings carry the delimiter j because the JSON itself can hold a parenthesis followed by
// a quote, as after ![cat](c.png), where a plain raw string would end. Overlapping marks split the
// text at each change: "**a *b** c*" gives "a " in bold, "b" in bold and italic, " c" in italic.
// Code does not shield its content, so the stars in `a*b*c` still make b italic.
const std::vector<InlineCase> INLINE_CASES{
    {"", "[]"},
    {"plain words", R"j([{"type":"text","text":"plain words"}])j"},
    {"**bold** and *it*",
     R"j([{"type":"text","text":"bold","marks":[{"type":"bold"}]},{"type":"text","text":" and "},)j"
     R"j({"type":"text","text":"it","marks":[{"type":"italic"}]}])j"},
    {"***x***", R"j([{"type":"text","text":"x","marks":[{"type":"bold"},{"type":"italic"}]}])j"},
    {"**a *b** c*", R"j([{"type":"text","text":"a ","marks":[{"type":"bold"}]},)j"
                    R"j({"type":"text","text":"b","marks":[{"type":"bold"},{"type":"italic"}]},)j"
                    R"j({"type":"text","text":" c","marks":[{"type":"italic"}]}])j"},
    {"`a*b*c`", R"j([{"type":"text","text":"a","marks":[{"type":"code"}]},)j"
                R"j({"type":"text","text":"b","marks":[{"type":"code"},{"type":"italic"}]},)j"
                R"j({"type":"text","text":"c","marks":[{"type":"code"}]}])j"},
    {"snake_case_name",
     R"j([{"type":"text","text":"snake"},{"type":"text","text":"case","marks":[{"type":"italic"}]},)j"
     R"j({"type":"text","text":"name"}])j"},
    {"2 * 3 * 4",
     R"j([{"type":"text","text":"2 "},{"type":"text","text":" 3 ","marks":[{"type":"italic"}]},)j"
     R"j({"type":"text","text":" 4"}])j"},
    {R"j(\*x\*)j",
     R"j([{"type":"text","text":"\\"},{"type":"text","text":"x\\","marks":[{"type":"italic"}]}])j"},
    {"__b__ _i_ ~~s~~ ==h==",
     R"j([{"type":"text","text":"b","marks":[{"type":"bold"}]},{"type":"text","text":" "},)j"
     R"j({"type":"text","text":"i","marks":[{"type":"italic"}]},{"type":"text","text":" "},)j"
     R"j({"type":"text","text":"s","marks":[{"type":"strike"}]},{"type":"text","text":" "},)j"
     R"j({"type":"text","text":"h","marks":[{"type":"highlight"}]}])j"},
    {"H<u>ello</u>",
     R"j([{"type":"text","text":"H"},{"type":"text","text":"ello","marks":[{"type":"underline"}]}])j"},
    {"a <b>x</b> &lt; c", R"j([{"type":"text","text":"a <b>x</b> < c"}])j"},
    {"a &amp; b", R"j([{"type":"text","text":"a &amp; b"}])j"},
    {std::string("a\0b", 3), R"j([{"type":"text","text":"ab"}])j"},
    {"**open", R"j([{"type":"text","text":"**open"}])j"},
    {"[site](notes.md)",
     R"j([{"type":"text","text":"site","marks":[{"type":"link","attrs":{"href":"notes.md"}}]}])j"},
    {"see ![cat](cat.png) here", R"j([{"type":"text","text":"see ![cat](cat.png) here"}])j"},
    {"[![cat](c.png)](u)",
     R"j([{"type":"text","text":"![cat](c.png)","marks":[{"type":"link","attrs":{"href":"u"}}]}])j"},
    {"![a_b](x_y.png) _z_",
     R"j([{"type":"text","text":"![a_b](x_y.png) "},{"type":"text","text":"z","marks":[{"type":"italic"}]}])j"},
    {"*[a](b)*",
     R"j([{"type":"text","text":"a","marks":[{"type":"italic"},{"type":"link","attrs":{"href":"b"}}]}])j"},
    {"[**x**](y)",
     R"j([{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"y"}},{"type":"bold"}]}])j"},
    // Link targets are never rewritten by the emphasis passes.
    {"[x](http://a_b_c)",
     R"j([{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"http://a_b_c"}}]}])j"},
    {"[x](https://e.com/*a*/__b__/~~c~~/==d==/`e`) *y*",
     R"j([{"type":"text","text":"x","marks":[{"type":"link","attrs":)j"
     R"j({"href":"https://e.com/*a*/__b__/~~c~~/==d==/`e`"}}]},)j"
     R"j({"type":"text","text":" "},{"type":"text","text":"y","marks":[{"type":"italic"}]}])j"},
    {"[x](a<u>b</u>)",
     R"j([{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"a<u>b</u>"}}]}])j"},
    {R"j([x](a">b))j",
     R"j([{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"a\">b"}}]}])j"},
    // Targets that could run code or reach outside are dropped; the text stays.
    {"[x](javascript:alert)", R"j([{"type":"text","text":"x"}])j"},
    {"[x]( JavaScript:alert)", R"j([{"type":"text","text":"x"}])j"},
    {"[x](java\tscript:alert)", R"j([{"type":"text","text":"x"}])j"},
    {"[x](data:text/html,hi)", R"j([{"type":"text","text":"x"}])j"},
    {"[**x**](vbscript:y) z",
     R"j([{"type":"text","text":"x","marks":[{"type":"bold"}]},{"type":"text","text":" z"}])j"},
    {"[x](file:///etc/passwd)", R"j([{"type":"text","text":"x"}])j"},
    {"[x](MAILTO:a@b.c)",
     R"j([{"type":"text","text":"x","marks":[{"type":"link","attrs":{"href":"MAILTO:a@b.c"}}]}])j"},
};

// Both sides are parsed before the comparison, so spacing and the order of keys in an object do
// not count. Arrays keep their order, so the order of marks does: "*[a](b)*" must give italic then
// link, "[**x**](y)" link then bold.
TEST(InlineToTiptap, ConvertsEachCase) {
    for (const auto& c : INLINE_CASES)
        EXPECT_EQ(json::parse(inline_content_json(inline_to_tiptap(c.markdown))),
                  json::parse(c.expected))
            << c.markdown;
}

TEST(ParagraphFromMarkdown, LeavesOutEmptyContent) {
    // An empty line must give no nodes at all, not a text node holding an empty string.
    EXPECT_TRUE(paragraph_from_markdown("").content.empty());
    EXPECT_EQ(json::parse(inline_content_json(paragraph_from_markdown("hi").content)),
              json::parse(R"j([{"type":"text","text":"hi"}])j"));
}

TEST(LinkPolicy, KeepsWebMailAndRelativeTargetsOnly) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"http://x.org", true},
        {"HTTPS://x.org/a_b", true},
        {"mailto:a@b.c", true},
        {"notes.md", true},
        {"../up.md", true},
        {"#part", true},
        {"a/b.md?x=1:2", true},
        {"javascript:alert(1)", false},
        {" JAVASCRIPT:x", false},
        {"\u00A0javascript:x", false},
        {"java\nscript:x", false},
        {"\x01javascript:x", false},
        {"data:text/html,x", false},
        {"vbscript:x", false},
        {"file:///etc/passwd", false},
        {"ftp://x", false},
        {"c:\\x", false},
    };
    for (const auto& [target, allowed] : cases)
        EXPECT_EQ(is_allowed_link_target(target), allowed) << target;
}

// Two dots are refused only as a whole path segment: "a..b.png" passes, "a/.." and "../a.png" do
// not, and a backslash separates segments just as a slash does. This is stricter than the link
// policy, which lets "../up.md" and web addresses through. An empty or blank source is refused
// too.
TEST(LinkPolicy, ImagesComeOnlyFromInsideTheProject) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"assets/images/a.png", true},
        {"a.png", true},
        {"./a.png", true},
        {"a..b.png", true},
        {"http://x/a.png", false},
        {"https://x/a.png", false},
        {"file:///a.png", false},
        {"data:image/png;base64,x", false},
        {"/etc/a.png", false},
        {"\\\\host\\a.png", false},
        {"../a.png", false},
        {"a/../../b.png", false},
        {"a\\..\\b.png", false},
        {"a/..", false},
        {" ", false},
        {"", false},
    };
    for (const auto& [source, allowed] : cases)
        EXPECT_EQ(is_project_image_source(source), allowed) << source;
}

// A placeholder is an index between two U+0000 characters and stands for that entry of `saved`, so
// index 0 between "a" and "b" gives "a![a](b)b". An index past the end, such as 9 with two
// entries, or one that is no number vanishes together with its delimiters; a U+0000 without a
// partner is dropped alone and leaves "a0". Because unescaping comes second, entities in a saved
// entry turn into angle brackets as well.
TEST(RestoreInlineText, ExpandsPlaceholdersThenUnescapes) {
    const std::vector<std::string> saved{"![a](b)", "&lt;x&gt;"};
    // The literals are split after \0 so that a following digit is not read as part of the octal
    // escape: "\01" would be one character. The lengths are given because the strings contain
    // U+0000.
    const std::vector<std::pair<std::string, std::string>> cases{
        {std::string("a\0"
                     "0\0b",
                     5),
         "a![a](b)b"},
        {std::string("\0"
                     "1\0",
                     3),
         "<x>"},
        {std::string("a\0"
                     "9\0b",
                     5),
         "ab"},
        {std::string("a\0"
                     "x\0b",
                     5),
         "ab"},
        {std::string("a\0"
                     "0",
                     3),
         "a0"},
        {"&lt;i&gt; &amp;lt;", "<i> &amp;lt;"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(restore_inline_text(text, saved), expected) << json(text).dump();
}

// One leading and one trailing pipe frame the row and open no cell, so "|a||" has two cells, "a"
// and an empty one, while "|" and "||" both give a single empty cell. An escaped pipe stays in its
// cell and loses the backslash, even with a U+0000 between the two. Cells come back trimmed.
TEST(SplitTableRow, SplitsAtUnescapedPipes) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"| a | b \\| c |", {"a", "b | c"}},
        {"|a||", {"a", ""}},
        {"  | x |  ", {"x"}},
        {"a|b", {"a", "b"}},
        {"||", {""}},
        {"|", {""}},
        {std::string("a\\\0|b", 5), {"a|b"}},
        {"| :-: | --- |", {":-:", "---"}},
    };
    for (const auto& [line, cells] : cases) EXPECT_EQ(split_table_row(line), cells) << line;
}

}  // namespace
}  // namespace tolvane::project::tiptap
