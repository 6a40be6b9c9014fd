/*
 * Trims a text by whole code points and gathers the plain text of a node tree. The two functions
 * share no state and do not call each other. Text gathered by node_plain_text comes back
 * untrimmed, so a caller that wants both rules applies trim_text to it.
 */
#include "documents/tiptap_text.hpp"

#include <nlohmann/json.hpp>

#include <vector>

#include "documents/code_points.hpp"

namespace tolvane::project::tiptap {

namespace {

bool is_trimmable(documents::CodePoint c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

std::string_view trim_text(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        // `next` moves on a copy, so the character that ends the loop stays in the result.
        if (!is_trimmable(documents::next_code_point(text, next))) break;
        begin = next;
    }
    std::size_t end = text.size();
    // Stopping at `begin` covers a text of blanks alone: two spaces give begin 2 and end 2, an
    // empty view.
    while (end > begin) {
        std::size_t previous = end;
        if (!is_trimmable(documents::previous_code_point(text, previous))) break;
        end = previous;
    }
    return text.substr(begin, end - begin);
}

std::string node_plain_text(const nlohmann::json& node) {
    // Iterative, so that a deeply nested sidecar cannot exhaust the stack.
    std::string text;
    std::vector<const nlohmann::json*> pending{&node};
    while (!pending.empty()) {
        const nlohmann::json* current = pending.back();
        pending.pop_back();
        if (!current->is_object()) continue;
        const auto type = current->find("type");
        if (type != current->end() && type->is_string() && *type == "text") {
            const auto value = current->find("text");
            if (value != current->end() && value->is_string())
                text += value->get_ref<const std::string&>();
            continue;
        }
        const auto content = current->find("content");
        if (content == current->end() || !content->is_array()) continue;
        const auto& children = content->get_ref<const nlohmann::json::array_t&>();
        // Pushed last to first, so the stack pops children in document order: [a, b] is pushed as
        // b, a and reads "ab".
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(&*child);
    }
    return text;
}

}  // namespace tolvane::project::tiptap
