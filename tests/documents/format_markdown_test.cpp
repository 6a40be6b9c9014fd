// format_markdown: the editor's markdown rendered to HTML, with GitHub's
// tables, strikethrough, autolinks and task lists and nothing else.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "documents/commands.hpp"
#include "support/command_call.hpp"

namespace tolvane::documents {
namespace {

using nlohmann::json;

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct HtmlCase {
    std::string name;
    std::string markdown;
    std::string html;
};

class FormatMarkdown : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(FormatMarkdown, AnswersTheHtml) {
    // The command is looked up in the table by its name and called with JSON arguments, so the
    // declaration and the argument handling are tested along with the rendering.
    const auto& declared = testing::command_named(command_table(), "format_markdown");
    testing::CommandReply reply =
        testing::call_command(declared, json{{"content", GetParam().markdown}}.dump());
    ASSERT_TRUE(reply.ok) << reply.text;
    // A successful reply is itself JSON, a quoted string, and has to be parsed before it can be
    // compared with the HTML.
    EXPECT_EQ(json::parse(reply.text).get<std::string>(), GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, FormatMarkdown,
    ::testing::Values(
        HtmlCase{"table", "| Shot | Length |\n|:---|---:|\n| Wide | 4s |\n",
                 "<table>\n<thead>\n<tr>\n<th align=\"left\">Shot</th>\n"
                 "<th align=\"right\">Length</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
                 "<td align=\"left\">Wide</td>\n<td align=\"right\">4s</td>\n</tr>\n</tbody>\n"
                 "</table>\n"},
        HtmlCase{"strikethrough", "Keep ~~cut~~ this.", "<p>Keep <del>cut</del> this.</p>\n"},
        HtmlCase{"task_list", "- [x] Done\n- [ ] Open\n",
                 "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> Done</li>\n"
                 "<li><input type=\"checkbox\" disabled=\"\" /> Open</li>\n</ul>\n"},
        HtmlCase{"task_checked_by_any_mark", "- [-] Partly\n- [~]\n  Next line\n",
                 "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> Partly</li>\n"
                 "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> Next line</li>\n"
                 "</ul>\n"},
        HtmlCase{"link_in_brackets_is_no_task", "- [a](b) text\n",
                 "<ul>\n<li><a href=\"b\">a</a> text</li>\n</ul>\n"},
        HtmlCase{"autolinks", "See www.example.com and https://example.org/a.",
                 "<p>See <a href=\"http://www.example.com\">www.example.com</a> and "
                 "<a href=\"https://example.org/a\">https://example.org/a</a>.</p>\n"},
        HtmlCase{"relaxed_autolink_of_any_scheme", "Open notes://vault/scene-4 now.",
                 "<p>Open <a href=\"notes://vault/scene-4\">notes://vault/scene-4</a> "
                 "now.</p>\n"},
        HtmlCase{"relaxed_autolink_in_brackets", "[see http://a.example/b]",
                 "<p>[see <a href=\"http://a.example/b\">http://a.example/b</a>]</p>\n"},
        HtmlCase{"relaxed_autolink_in_braces", "{http://a.example}",
                 "<p>{<a href=\"http://a.example\">http://a.example</a>}</p>\n"},
        HtmlCase{"relaxed_autolink_keeps_closers_it_opened", "http://a.example/w_(film) and",
                 "<p><a href=\"http://a.example/w_(film)\">http://a.example/w_(film)</a> "
                 "and</p>\n"},
        HtmlCase{"no_autolink_in_code_or_link", "`x://y` and [z://w](http://v.example)",
                 "<p><code>x://y</code> and <a href=\"http://v.example\">z://w</a></p>\n"}),
    [](const auto& p) { return p.param.name; });

// Raw HTML passes through unescaped, block or inline. A fence's info string is split at the first
// space: rust becomes the language and the rest goes into data-meta, which is left out when there
// is nothing more. Without front matter support the first --- is a rule, and the line title: x
// above the second --- becomes a level two heading.
INSTANTIATE_TEST_SUITE_P(
    Settings, FormatMarkdown,
    ::testing::Values(
        HtmlCase{"raw_html_unchanged",
                 "<div class=\"note\">Kept <b>as is</b></div>\n\nA <span "
                 "style=\"color:red\">red</span> word.\n\n<iframe src=\"x\"></iframe>\n",
                 "<div class=\"note\">Kept <b>as is</b></div>\n<p>A <span "
                 "style=\"color:red\">red</span> word.</p>\n<iframe src=\"x\"></iframe>\n"},
        HtmlCase{"fenced_info_string_split", "```rust title=main.rs {1}\nfn main() {}\n```\n",
                 "<pre lang=\"rust\" data-meta=\"title=main.rs {1}\"><code>fn main() {}\n"
                 "</code></pre>\n"},
        HtmlCase{"fenced_language_alone", "```fountain\nINT. ROOM\n```\n",
                 "<pre lang=\"fountain\"><code>INT. ROOM\n</code></pre>\n"},
        HtmlCase{"soft_break_stays_a_line_break", "one\ntwo", "<p>one\ntwo</p>\n"},
        HtmlCase{"no_typographic_punctuation", "\"Quoted\" -- it's...",
                 "<p>&quot;Quoted&quot; -- it's...</p>\n"},
        HtmlCase{"no_heading_ids_superscript_or_math", "# Title\n\nx^2^ and $y$",
                 "<h1>Title</h1>\n<p>x^2^ and $y$</p>\n"},
        HtmlCase{"no_front_matter", "---\ntitle: x\n---\n", "<hr />\n<h2>title: x</h2>\n"},
        HtmlCase{"empty", "", ""}),
    [](const auto& p) { return p.param.name; });

// The header sets the width of every row: one cell under three headings gets two empty cells
// added, and a second cell under one heading is dropped.
INSTANTIATE_TEST_SUITE_P(
    Tables, FormatMarkdown,
    ::testing::Values(
        // A short row is filled out to the header's width, as the library does.
        HtmlCase{"short_row_filled_out", "| a | b | c |\n|---|---|---|\n| 1 |\n",
                 "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n<th>c</th>\n</tr>\n"
                 "</thead>\n<tbody>\n<tr>\n<td>1</td>\n<td></td>\n<td></td>\n</tr>\n"
                 "</tbody>\n</table>\n"},
        HtmlCase{"long_row_cut", "| a |\n|---|\n| 1 | 2 |\n",
                 "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
                 "<td>1</td>\n</tr>\n</tbody>\n</table>\n"}),
    [](const auto& p) { return p.param.name; });

// Reserves the whole length first, since the shapes below repeat pieces thousands of times. Zero
// times gives an empty text.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// The row is repeated as it is given, so it has to bring its own line break, and it may have fewer
// cells than the header. For example, table(2, "x\n", 1) gives "| h | h |", "|---|---|" and "x" on
// three lines.
std::string table(std::size_t columns, std::string_view row, std::size_t rows) {
    return repeated("| h ", columns) + "|\n" + repeated("|---", columns) + "|\n" +
           repeated(row, rows);
}

struct ShapeCase {
    std::string name;
    std::string markdown;
    // True where the command must answer with an error instead of HTML.
    bool refused;
};

class FormatMarkdownShapes : public ::testing::TestWithParam<ShapeCase> {};

// What a markdown's shape may cost: the HTML stays within a bound per byte of
// the markdown (beyond the 65,536 cells that a table may fill out), and a table whose rows would
// each be filled out to a wide header is refused before its cells are made, saying why.
TEST_P(FormatMarkdownShapes, CostsNoMoreThanItsLength) {
    const ShapeCase& shape = GetParam();
    const auto& declared = testing::command_named(command_table(), "format_markdown");
    testing::CommandReply reply =
        testing::call_command(declared, json{{"content", shape.markdown}}.dump());
    // The limit named in the message grows with the text. The wide table has 2,002 bytes of
    // header, 2,002 of dashes and 1,000 of rows, 5,004 in all, so the limit is 70,540 cells, while
    // 500 rows of 500 columns would need 250,000.
    if (shape.refused) {
        ASSERT_FALSE(reply.ok);
        EXPECT_EQ(reply.text,
                  "The markdown's tables are too large to format: each row is made as wide as "
                  "its table's header, and here that would take more than " +
                      std::to_string(shape.markdown.size() + 65'536) + " cells.");
        // A refusal carries plain text and no HTML, so the size check below does not apply.
        return;
    }
    // Only the start of the reply is printed, as the HTML of these shapes can be very long.
    ASSERT_TRUE(reply.ok) << reply.text.substr(0, 200);
    // Sixteen bytes per byte of markdown, and the allowance's cells at 32 bytes each.
    EXPECT_LE(json::parse(reply.text).get<std::string>().size(),
              16 * shape.markdown.size() + 32 * 65'536);
}

// The ragged table needs about 60,000 cells and stays under its limit of 68,020. The full rows
// make 80,000 cells, more than the fixed allowance, but at 27 bytes a row the text is long enough
// to pay for them. The deep cases nest 5,000 levels on a single line, and the last one switches
// between bullets and numbers so that each item starts a new list.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FormatMarkdownShapes,
    ::testing::Values(
        ShapeCase{"wide_header_over_one_cell_rows", table(500, "x\n", 500), true},
        ShapeCase{"ragged_rows_within_the_allowance", table(60, "x\n", 1'000), false},
        ShapeCase{"many_full_rows", table(4, "| Wide | 4s | dawn | yes |\n", 20'000), false},
        ShapeCase{"many_tables", repeated("| a | b |\n|---|---|\n| 1 | 2 |\n\n", 5'000), false},
        ShapeCase{"deep_list", repeated("- ", 5'000) + "x\n", false},
        ShapeCase{"deep_quote", repeated("> ", 5'000) + "x\n", false},
        ShapeCase{"many_lists", repeated("- a\n\n1. b\n\n", 10'000), false}),
    [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace tolvane::documents
