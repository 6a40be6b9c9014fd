/*
 * Builds list, code and table blocks from pieces of markdown and appends them to the block
 * sequence. List items gather in the builder until a flush turns them into one block, while code
 * blocks and tables are appended at once. Item and cell texts become paragraphs through the inline
 * converter; code is copied verbatim.
 */
#include "documents/tiptap_nodes.hpp"

#include <algorithm>

#include "documents/markdown_inline.hpp"
#include "documents/tiptap_text.hpp"

namespace tolvane::project::tiptap {

void DocBuilder::push_list_item(ListType type, bool checked, std::string_view text) {
    // A change of type closes the open list first, so a bullet item followed by a task item gives
    // two lists.
    if (list_type != type) {
        flush_list();
        list_type = type;
    }
    list_items.push_back({checked, paragraph_from_markdown(text)});
}

// Must run before another block is appended, or the pending items would land after it. With
// nothing pending it does nothing. The type stays set, yet a later item of the same type still
// starts a new list, because the items were emptied.
void DocBuilder::flush_list() {
    if (list_items.empty()) return;
    blocks.emplace_back(List{list_type.value_or(ListType::Bullet), std::move(list_items)});
    list_items.clear();
}

void push_code_block(std::vector<Block>& blocks, std::optional<std::string_view> language,
                     std::string_view code) {
    CodeBlock block;
    if (language) block.language.emplace(*language);
    block.code = code;
    blocks.emplace_back(std::move(block));
}

void push_table(std::vector<Block>& blocks, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    Table table;
    table.rows.reserve(rows.size() + 1);
    std::vector<Paragraph>& header_cells = table.rows.emplace_back();
    for (const std::string& cell : header) header_cells.push_back(paragraph_from_markdown(cell));
    for (const auto& row : rows) {
        std::vector<Paragraph>& cells = table.rows.emplace_back();
        // Cells beyond the header's width are dropped: under two header cells, a row of three
        // keeps its first two.
        const std::size_t width = std::min(row.size(), header.size());
        cells.reserve(width);
        for (std::size_t column = 0; column < width; ++column)
            cells.push_back(paragraph_from_markdown(row[column]));
    }
    blocks.emplace_back(std::move(table));
}

std::vector<std::string> split_table_row(std::string_view line) {
    std::string_view row = trim_text(line);
    if (row.starts_with('|')) row.remove_prefix(1);
    if (row.ends_with('|')) row.remove_suffix(1);
    std::string text;
    text.reserve(row.size());
    // Any U+0000 already in the line goes first, since the last step would turn it into a pipe.
    for (const char c : row)
        if (c != '\0') text += c;
    // An escaped pipe is parked as U+0000 while the row is split.
    std::string parked;
    parked.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '|') {
            parked += '\0';
            ++i;
        } else {
            parked += text[i];
        }
    }
    text = std::move(parked);
    std::vector<std::string> cells;
    std::size_t start = 0;
    // The row "| a \| b | c |" splits only at its unescaped pipe and gives "a | b" and "c". A row
    // with nothing between its outer pipes still gives one empty cell.
    for (;;) {
        const std::size_t bar = text.find('|', start);
        std::string piece =
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        for (char& c : piece)
            if (c == '\0') c = '|';
        cells.emplace_back(trim_text(piece));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return cells;
}

}  // namespace tolvane::project::tiptap
