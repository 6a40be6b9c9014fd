#include "documents/tiptap_nodes.hpp"

#include "documents/markdown_inline.hpp"
#include "documents/tiptap_text.hpp"

namespace tolvane::project::tiptap {

void DocBuilder::push_list_item(std::string_view type, std::string_view text) {
    if (list_type != type) {
        flush_list();
        list_type = std::string(type);
    }
    list_items.push_back({{"type", "listItem"},
                          {"content", nlohmann::json::array({paragraph_from_markdown(text)})}});
}

void DocBuilder::flush_list() {
    if (list_items.empty()) return;
    nodes.push_back(
        {{"type", list_type.value_or("bulletList")}, {"content", std::move(list_items)}});
    list_items.clear();
}

void push_code_block(nlohmann::json::array_t& nodes, std::optional<std::string_view> language,
                     std::string_view code) {
    nlohmann::json block{{"type", "codeBlock"}, {"attrs", {{"language", nullptr}}}};
    if (language) block["attrs"]["language"] = *language;
    if (!code.empty())
        block["content"] = nlohmann::json::array({{{"type", "text"}, {"text", code}}});
    nodes.push_back(std::move(block));
}

nlohmann::json table_cell_node(std::string_view cell_type, std::string_view text) {
    return {{"type", cell_type},
            {"attrs", {{"colspan", 1}, {"rowspan", 1}, {"colwidth", nullptr}, {"align", nullptr}}},
            {"content", nlohmann::json::array({paragraph_from_markdown(text)})}};
}

void push_table(nlohmann::json::array_t& nodes, const std::vector<std::string>& header,
                const std::vector<std::vector<std::string>>& rows) {
    nlohmann::json::array_t table_rows;
    nlohmann::json::array_t header_cells;
    for (const std::string& cell : header)
        header_cells.push_back(table_cell_node("tableHeader", cell));
    table_rows.push_back({{"type", "tableRow"}, {"content", std::move(header_cells)}});
    for (const auto& row : rows) {
        nlohmann::json::array_t cells;
        for (std::size_t column = 0; column < header.size(); ++column)
            cells.push_back(table_cell_node("tableCell", column < row.size() ? row[column] : ""));
        table_rows.push_back({{"type", "tableRow"}, {"content", std::move(cells)}});
    }
    nodes.push_back({{"type", "table"}, {"content", std::move(table_rows)}});
}

std::vector<std::string> split_table_row(std::string_view line) {
    std::string_view row = trim_text(line);
    if (row.starts_with('|')) row.remove_prefix(1);
    if (row.ends_with('|')) row.remove_suffix(1);
    std::string text;
    text.reserve(row.size());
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

void assign_fresh_paragraph_ids(nlohmann::json& node, ParagraphIdSet& used) {
    if (!node.is_object()) return;
    const auto type = node.find("type");
    if (type != node.end() && type->is_string() && *type == "paragraph")
        set_paragraph_id(node, new_paragraph_id(used));
    const auto content = node.find("content");
    if (content == node.end() || !content->is_array()) return;
    for (nlohmann::json& child : *content) assign_fresh_paragraph_ids(child, used);
}

void set_paragraph_id(nlohmann::json& node, std::string_view id) {
    if (!node.is_object()) return;
    node["attrs"] = {{"id", id}};
}

}  // namespace tolvane::project::tiptap
