#pragma once
// Builders of the block nodes a converted document is made of: lists, code
// blocks, tables, and the paragraph-id passes over built nodes. Pure (the id
// pass draws from the paragraph-id generator), never fail, any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/paragraph_ids.hpp"

namespace tolvane::project::tiptap {

// The converter's output: the top-level nodes and the list being collected.
struct DocBuilder {
    nlohmann::json::array_t nodes;
    nlohmann::json::array_t list_items;
    std::optional<std::string> list_type;  // "bulletList", "orderedList" or "taskList"

    // Adds a "listItem"; a list of another type is closed first.
    void push_list_item(std::string_view type, std::string_view text);
    // Appends the collected items as one list node; list_type keeps its value.
    void flush_list();
};

// {"type":"codeBlock","attrs":{"language":…}} with the code as one text node
// when it is not empty; the code is taken verbatim.
void push_code_block(nlohmann::json::array_t& nodes, std::optional<std::string_view> language,
                     std::string_view code);

// A table of one header row and the body rows, each padded or cut to the
// header's width.
void push_table(nlohmann::json::array_t& nodes, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows);

// cell_type is "tableHeader" or "tableCell"; the cell holds one paragraph.
nlohmann::json table_cell_node(std::string_view cell_type, std::string_view text);

// "| a | b \| c |" -> {"a", "b | c"}; "|a||" -> {"a", ""}.
std::vector<std::string> split_table_row(std::string_view line);

// Gives every "paragraph" in the node (itself included, depth first) a fresh id.
void assign_fresh_paragraph_ids(nlohmann::json& node, ParagraphIdSet& used);

// Replaces the node's "attrs" by {"id": id}; a non-object is left alone.
void set_paragraph_id(nlohmann::json& node, std::string_view id);

}  // namespace tolvane::project::tiptap
