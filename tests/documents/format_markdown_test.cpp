// format_markdown: the editor's markdown rendered to HTML, with GitHub's
// tables, strikethrough, autolinks and task lists and nothing else.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "documents/commands.hpp"
#include "support/command_call.hpp"

namespace tolvane::documents {
namespace {

using nlohmann::json;

struct HtmlCase {
    std::string name;
    std::string markdown;
    std::string html;
};

class FormatMarkdown : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(FormatMarkdown, AnswersTheHtml) {
    const auto& declared = testing::command_named(command_table(), "format_markdown");
    testing::CommandReply reply =
        testing::call_command(declared, json{{"content", GetParam().markdown}}.dump());
    ASSERT_TRUE(reply.ok) << reply.text;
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

}  // namespace
}  // namespace tolvane::documents
