#include "documents/gfm_markdown.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "documents/relaxed_autolinks.hpp"

namespace tolvane::documents {

namespace {

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter {
    void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};
struct ExtensionDeleter {
    void operator()(cmark_syntax_extension* extension) const {
        cmark_syntax_extension_free(cmark_get_default_mem_allocator(), extension);
    }
};
struct RenderedDeleter {
    void operator()(char* text) const { cmark_get_default_mem_allocator()->free(text); }
};
using ParserPtr = std::unique_ptr<cmark_parser, ParserDeleter>;
using NodePtr = std::unique_ptr<cmark_node, NodeDeleter>;
using IterPtr = std::unique_ptr<cmark_iter, IterDeleter>;
using ExtensionPtr = std::unique_ptr<cmark_syntax_extension, ExtensionDeleter>;
using RenderedPtr = std::unique_ptr<char, RenderedDeleter>;

constexpr std::array<const char*, 4> EXTENSIONS = {"table", "strikethrough", "autolink",
                                                   "tasklist"};

constexpr int HTML_OPTIONS =
    CMARK_OPT_UNSAFE | CMARK_OPT_GITHUB_PRE_LANG | CMARK_OPT_FULL_INFO_STRING;

void register_extensions() {
    // The registry is process-wide and not safe to fill from two threads at once.
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

// The table extension makes every body row as wide as its header, so a few
// bytes (a wide header over many one-cell rows) could ask for header x rows
// cells. The cells of an ordinary table each take a byte of the markdown at
// least, so one cell per byte, beyond this allowance, never refuses one.
constexpr std::size_t TABLE_CELL_ALLOWANCE = 65'536;

struct TableCellBudget {
    std::size_t limit = 0;
    std::size_t made = 0;
};

// Tried on every line before the table extension: a line that would open a
// row in a table counts that table's width. Once the budget is spent the line
// becomes a paragraph instead, which closes the table, so the parse stops
// growing; the rendering is then refused.
cmark_node* count_table_row(cmark_syntax_extension* self, int indented, cmark_parser* parser,
                            cmark_node* parent, unsigned char*, int) {
    // The width is 0 for anything but a table.
    const std::size_t width = cmark_gfm_extensions_get_table_columns(parent);
    if (indented != 0 || width == 0 || cmark_parser_is_blank(parser) != 0) return nullptr;
    auto* budget = static_cast<TableCellBudget*>(cmark_syntax_extension_get_private(self));
    budget->made += width;
    if (budget->made <= budget->limit) return nullptr;
    return cmark_parser_add_child(parser, parent, CMARK_NODE_PARAGRAPH,
                                  cmark_parser_get_first_nonspace_column(parser) + 1);
}

void keep_budget(cmark_mem*, void*) {}

ExtensionPtr table_cell_counter(TableCellBudget& budget) {
    ExtensionPtr counter(cmark_syntax_extension_new("table_cell_budget"));
    cmark_syntax_extension_set_open_block_func(counter.get(), count_table_row);
    cmark_syntax_extension_set_private(counter.get(), &budget, keep_budget);
    return counter;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The length of a "[c]" opening with one mark other than a blank, and the blanks after
// it; 0 when the text does not open so.
std::size_t relaxed_task_opening(std::string_view text) {
    if (text.size() < 3 || text[0] != '[' || is_blank(text[1])) return 0;
    const auto lead = static_cast<unsigned char>(text[1]);
    const std::size_t mark = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (text.size() < 2 + mark || text[1 + mark] != ']') return 0;
    std::size_t end = 2 + mark;
    if (end < text.size() && !is_blank(text[end])) return 0;
    while (end < text.size() && is_blank(text[end])) ++end;
    return end;
}

// The task-list extension knows "[ ]", "[x]" and "[X]" only; an item opened by any
// other single mark in brackets is made a checked task here.
void check_relaxed_tasks(cmark_node* document, cmark_syntax_extension* tasklist) {
    // The inline parser leaves "[", "-" and "]" as separate text nodes.
    cmark_consolidate_text_nodes(document);
    std::vector<cmark_node*> items;
    IterPtr iter(cmark_iter_new(document));
    for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter.get());
        if (event == CMARK_EVENT_ENTER && cmark_node_get_type(node) == CMARK_NODE_ITEM &&
            cmark_node_get_syntax_extension(node) == nullptr) {
            items.push_back(node);
        }
    }
    for (cmark_node* item : items) {
        cmark_node* paragraph = cmark_node_first_child(item);
        if (paragraph == nullptr || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH)
            continue;
        cmark_node* text = cmark_node_first_child(paragraph);
        if (text == nullptr || cmark_node_get_type(text) != CMARK_NODE_TEXT) continue;
        const std::string_view literal = cmark_node_get_literal(text);
        const std::size_t opening = relaxed_task_opening(literal);
        if (opening == 0) continue;
        cmark_node_set_syntax_extension(item, tasklist);
        cmark_gfm_extensions_set_tasklist_item_checked(item, true);
        if (opening < literal.size()) {
            const std::string rest(literal.substr(opening));
            cmark_node_set_literal(text, rest.c_str());
            continue;
        }
        // A mark alone on its line: the item's text starts on the next one.
        cmark_node* next = cmark_node_next(text);
        cmark_node_free(text);
        if (next != nullptr && cmark_node_get_type(next) == CMARK_NODE_SOFTBREAK)
            cmark_node_free(next);
    }
}

}  // namespace

TextResult<std::string> render_gfm(std::string_view markdown, GfmOutput output) {
    register_extensions();
    TableCellBudget budget{.limit = markdown.size() + TABLE_CELL_ALLOWANCE};
    // Declared first: the parser keeps it in its list until the parser is freed.
    const ExtensionPtr counter = table_cell_counter(budget);
    ParserPtr parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (!parser || !counter)
        return std::unexpected(std::string("the markdown parser could not be created"));
    cmark_parser_attach_syntax_extension(parser.get(), counter.get());
    for (const char* name : EXTENSIONS) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    NodePtr document(cmark_parser_finish(parser.get()));
    if (!document) return std::unexpected(std::string("the markdown could not be parsed"));
    if (budget.made > budget.limit) {
        return std::unexpected(fmt::format(
            "The markdown's tables are too large to format: each row is made as wide as its "
            "table's header, and here that would take more than {} cells.",
            budget.limit));
    }
    RenderedPtr rendered;
    if (output == GfmOutput::CommonMark) {
        rendered.reset(cmark_render_commonmark(document.get(), CMARK_OPT_DEFAULT, 0));
    } else {
        if (cmark_syntax_extension* tasklist = cmark_find_syntax_extension("tasklist"))
            check_relaxed_tasks(document.get(), tasklist);
        link_relaxed_addresses(document.get());
        rendered.reset(cmark_render_html(document.get(), HTML_OPTIONS,
                                         cmark_parser_get_syntax_extensions(parser.get())));
    }
    if (!rendered) return std::unexpected(std::string("the markdown could not be rendered"));
    return std::string(rendered.get());
}

}  // namespace tolvane::documents
