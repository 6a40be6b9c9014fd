#pragma once
// Builders of the blocks a converted document is made of: lists, code blocks
// and tables. Pure, never fail, any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/tiptap_model.hpp"

namespace tolvane::project::tiptap {

// The converter's output: the top-level blocks and the list being collected.
struct DocBuilder {
    std::vector<Block> blocks;
    std::vector<ListItem> list_items;
    std::optional<ListType> list_type;

    // Adds an item of one line; a list of another type is closed first.
    // `checked` matters for task items only.
    void push_list_item(ListType type, bool checked, std::string_view text);
    // Appends the collected items as one list; list_type keeps its value.
    void flush_list();
};

// The code is taken verbatim; no language is written as null.
void push_code_block(std::vector<Block>& blocks, std::optional<std::string_view> language,
                     std::string_view code);

// A table of one header row and the body rows, each cut to the header's
// width. A shorter row keeps the cells it has: padding it would let a few
// bytes of markdown (a wide header over many one-cell rows) cost header x rows
// cells, and the editor's table plugin completes a ragged row itself.
void push_table(std::vector<Block>& blocks, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows);

// "| a | b \| c |" -> {"a", "b | c"}; "|a||" -> {"a", ""}.
std::vector<std::string> split_table_row(std::string_view line);

}  // namespace tolvane::project::tiptap
