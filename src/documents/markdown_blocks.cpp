/*
 * Converts markdown to the editor's JSON in one pass over the lines, then matches the result with
 * the previous sidecar. Converter::run calls handle with a line index and gets back the next one
 * to handle; a table is the one form that takes several lines in one call. List items gather in
 * m_builder until another kind of line flushes them, and an open code fence collects raw lines
 * until it closes. markdown_to_tiptap then rejoins split paragraphs, assigns ids and writes the
 * JSON, in that order.
 */
#include <algorithm>

#include <unicode/uchar.h>

#include "documents/code_points.hpp"
#include "documents/link_policy.hpp"
#include "documents/markdown_inline.hpp"
#include "documents/markdown_to_tiptap.hpp"
#include "documents/paragraph_carry.hpp"
#include "documents/text_lines.hpp"
#include "documents/tiptap_nodes.hpp"
#include "documents/tiptap_text.hpp"
#include "documents/tiptap_writer.hpp"
#include "infra/regex.hpp"
#include "infra/utf8.hpp"

namespace tolvane::project::tiptap {

namespace {

using regex::Regex;

// Unicode White_Space, spelt out: PCRE2's own \s differs from it at U+180E.
#define WS      \
    "[\\t-\\r " \
    "\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]"

struct BlockPatterns {
    // White space must follow the marks, so "#tag" and a line with seven "#" are no headings.
    Regex heading = Regex::compile_constant("^(#{1,6})" WS "+(.+)$");
    Regex horizontal_rule = Regex::compile_constant(R"(^(-{3,}|_{3,}|\*{3,})$)");
    Regex task_item = Regex::compile_constant("^[-*]" WS "+\\[([ xX])\\]" WS "+(.+)$");
    Regex bullet_item = Regex::compile_constant("^[-*]" WS "+(.+)$");
    Regex ordered_item = Regex::compile_constant("^[0-9]+\\." WS "+(.+)$");
    Regex block_quote = Regex::compile_constant("^>" WS "*(.*)$");
    Regex table_delimiter_cell = Regex::compile_constant("^:?-+:?$");
    Regex image_line = Regex::compile_constant("^" WS "*!\\[([^\\]]*)\\]\\(([^)]+)\\)" WS "*$");
};

#undef WS

// Compiled on the first call and shared from then on; the language makes the initialization of a
// local static safe across threads.
const BlockPatterns& patterns() {
    static const BlockPatterns compiled;
    return compiled;
}

// The first white-space separated word, if any.
std::optional<std::string_view> first_word(std::string_view text) {
    // Sets next to the position after the character whether or not it is a space, so both loops
    // below can step with it. Bytes that do not decode count as part of a word.
    auto is_space_at = [&](std::size_t at, std::size_t& next) {
        next = at;
        const documents::CodePoint c = documents::next_code_point(text, next);
        return c != documents::INVALID_CODE_POINT && u_isUWhiteSpace(c);
    };
    std::size_t at = 0;
    std::size_t next = 0;
    while (at < text.size() && is_space_at(at, next)) at = next;
    if (at == text.size()) return std::nullopt;
    std::size_t end = at;
    while (end < text.size() && !is_space_at(end, next)) end = next;
    return text.substr(at, end - at);
}

class Converter {
public:
    Converter(std::vector<std::string_view> lines, std::size_t table_cell_budget)
        : m_lines(std::move(lines)), m_table_cells_left(table_cell_budget) {}

    std::size_t tables_kept_as_text() const { return m_tables_kept_as_text; }

    std::vector<Block> run() {
        m_builder.blocks.reserve(m_lines.size() / 2 + 1);
        std::size_t index = 0;
        while (index < m_lines.size()) index = handle(index);
        m_builder.flush_list();
        // A fence left open at the end of the text still gives its lines as a code block; one with
        // no lines after it gives nothing.
        if (m_code_open && !m_code_lines.empty()) close_code_block();
        // The result holds at least one block: empty markdown becomes one empty paragraph.
        if (m_builder.blocks.empty()) m_builder.blocks.emplace_back(paragraph_from_markdown(""));
        // Moves the blocks out, so a converter serves for a single run.
        return std::move(m_builder.blocks);
    }

private:
    // Handles the line at `index`; returns the index of the next line to handle.
    std::size_t handle(std::size_t index) {
        const std::string_view raw = m_lines[index];
        const BlockPatterns& p = patterns();
        // Opens or closes a block, depending on the state. The language is read only on opening:
        // "```js title" gives "js".
        if (raw.starts_with("```")) {
            if (m_code_open) {
                close_code_block();
            } else {
                m_builder.flush_list();
                m_code_open = true;
                m_code_language = first_word(raw.substr(3));
            }
            return index + 1;
        }
        // Comes before every pattern so that "# x" or "- x" inside a fence stays code.
        if (m_code_open) {
            m_code_lines.push_back(raw);
            return index + 1;
        }
        // Each pattern needs its marker at the line's start (the image one
        // anywhere), so most lines never reach a regular expression.
        auto find_if_marked = [&](bool marked, const Regex& pattern) {
            return marked ? pattern.find(raw) : std::nullopt;
        };
        const char first = raw.empty() ? '\0' : raw.front();
        const bool item_marker = first == '-' || first == '*';
        const std::string_view trimmed = trim_text(raw);
        if (!trimmed.empty() &&
            std::string_view("-_*").find(trimmed.front()) != std::string_view::npos &&
            p.horizontal_rule.is_match(trimmed)) {
            m_builder.flush_list();
            m_builder.blocks.emplace_back(HorizontalRule{});
            return index + 1;
        }
        if (const auto heading = find_if_marked(first == '#', p.heading)) {
            m_builder.flush_list();
            // Levels stop at 3: "##### Notes" becomes a level 3 heading.
            const int level = static_cast<int>(std::min<std::size_t>(heading->group(1).size(), 3));
            m_builder.blocks.emplace_back(Heading{level, inline_to_tiptap(heading->group(2))});
            return index + 1;
        }
        // Must precede the bullet pattern, which also matches "- [x] Pay" and would keep "[x]" in
        // the text. "- [ ]" with nothing after it fails here and becomes a bullet reading "[ ]".
        if (const auto task = find_if_marked(item_marker, p.task_item)) {
            m_builder.push_list_item(ListType::Task, task->group(1) != " ", task->group(2));
            return index + 1;
        }
        if (const auto bullet = find_if_marked(item_marker, p.bullet_item)) {
            m_builder.push_list_item(ListType::Bullet, false, bullet->group(1));
            return index + 1;
        }
        // The written number is not passed on: "7. Pay" gives the builder only "Pay".
        if (const auto ordered = find_if_marked(first >= '0' && first <= '9', p.ordered_item)) {
            m_builder.push_list_item(ListType::Ordered, false, ordered->group(1));
            return index + 1;
        }
        // Each quoted line makes a block quote of its own. A bare ">" makes none but still ends a
        // list.
        if (const auto quote = find_if_marked(first == '>', p.block_quote)) {
            m_builder.flush_list();
            if (!trim_text(quote->group(1)).empty())
                m_builder.blocks.emplace_back(Blockquote{paragraph_from_markdown(quote->group(1))});
            return index + 1;
        }
        // When take_table refuses, the line falls through to the paragraph code below, and the
        // table's other lines are handled one by one afterwards.
        if (is_table_start(index)) {
            if (const auto next = take_table(index)) return *next;
            ++m_tables_kept_as_text;
        }
        if (trimmed.empty()) {
            m_builder.flush_list();
            return index + 1;
        }
        m_builder.flush_list();
        const auto image = find_if_marked(raw.find("![") != std::string_view::npos, p.image_line);
        // An image from outside the project stays the text it was written as.
        if (image && is_project_image_source(image->group(2)))
            m_builder.blocks.emplace_back(
                Image{std::string(image->group(2)), std::string(image->group(1))});
        else
            m_builder.blocks.emplace_back(paragraph_from_markdown(raw));
        return index + 1;
    }

    // A table is known by its second line: "| A | B |" starts one when "|---|:-:|" follows. The
    // searches for "|" and "-" spare most lines the splitting.
    bool is_table_start(std::size_t index) const {
        if (m_lines[index].find('|') == std::string_view::npos || index + 1 >= m_lines.size())
            return false;
        const std::string_view next = m_lines[index + 1];
        if (next.find('|') == std::string_view::npos || next.find('-') == std::string_view::npos)
            return false;
        const std::vector<std::string> cells = split_table_row(next);
        return !cells.empty() &&
               std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
                   return patterns().table_delimiter_cell.is_match(cell);
               });
    }

    // The index of the line after the table, or nothing when its cells would
    // pass the budget; its lines are then left to be read as text.
    std::optional<std::size_t> take_table(std::size_t index) {
        const std::vector<std::string> header = split_table_row(m_lines[index]);
        std::size_t cells = header.size();
        std::vector<std::vector<std::string>> rows;
        // Skips the header and the delimiter line.
        std::size_t next = index + 2;
        // Stops as soon as the budget is passed, so an oversized table is not split to its end.
        for (; next < m_lines.size() && cells <= m_table_cells_left; ++next) {
            const std::string_view line = m_lines[next];
            // The line that ends the table is not consumed; next points at it.
            if (trim_text(line).empty() || line.find('|') == std::string_view::npos) break;
            rows.push_back(split_table_row(line));
            // Cells beyond the header's width are not counted. A header of 3 with rows of 2 and 5
            // costs 3 + 2 + 3 = 8.
            cells += std::min(rows.back().size(), header.size());
        }
        // Neither the budget nor the builder has changed yet, so the caller can still treat the
        // lines as text.
        if (cells > m_table_cells_left) return std::nullopt;
        // The budget is shared by all tables of the document, so earlier ones leave less for later
        // ones.
        m_table_cells_left -= cells;
        m_builder.flush_list();
        push_table(m_builder.blocks, header, rows);
        return next;
    }

    void close_code_block() {
        std::string code;
        for (std::size_t i = 0; i < m_code_lines.size(); ++i) {
            // Line breaks go between lines only; the code has none at its end.
            if (i > 0) code += '\n';
            code.append(m_code_lines[i]);
        }
        push_code_block(m_builder.blocks, m_code_language, code);
        m_code_open = false;
        m_code_language.reset();
        // Left in place, these lines would appear again in the next code block.
        m_code_lines.clear();
    }

    // Views into the text given to markdown_to_tiptap or its repaired copy, which must outlive the
    // converter; the same holds for the code lines and language.
    std::vector<std::string_view> m_lines;
    std::size_t m_table_cells_left;
    std::size_t m_tables_kept_as_text = 0;
    DocBuilder m_builder;
    bool m_code_open = false;
    std::optional<std::string_view> m_code_language;
    std::vector<std::string_view> m_code_lines;
};

}  // namespace

MarkdownConversion markdown_to_tiptap(std::string_view raw_markdown,
                                      std::optional<std::string_view> previous_sidecar) {
    // The JSON can only hold repaired text; converting the repaired text
    // throughout lets the paragraphs handed back, and the ids matched against
    // the previous sidecar, read what the JSON holds.
    const std::string repaired =
        utf8::is_valid(raw_markdown) ? std::string() : utf8::to_lossy(raw_markdown);
    // An empty repaired stands for text that was valid as it came, which is then read without a
    // copy.
    const std::string_view markdown = repaired.empty() ? raw_markdown : repaired;
    // The table budget grows with the text's length on top of a fixed allowance, so a short text
    // can still hold a table.
    Converter converter(documents::split_lines(markdown),
                        markdown.size() / MARKDOWN_BYTES_PER_TABLE_CELL + TABLE_CELL_ALLOWANCE);
    std::vector<Block> blocks = converter.run();
    PreviousParagraphs previous = read_previous_paragraphs(previous_sidecar);
    // Runs before the ids are assigned, so that a rejoined paragraph is written as one block under
    // one id.
    blocks = rejoin_split_paragraphs(std::move(blocks), previous);
    ParagraphIdAssigner ids(previous);
    WrittenDocument written = write_tiptap_document(blocks, ids, markdown.size());
    return {std::move(written.json), std::move(written.paragraphs),
            converter.tables_kept_as_text()};
}

}  // namespace tolvane::project::tiptap
