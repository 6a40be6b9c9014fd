/*
 * Rewrites the links of a parsed cmark tree in place. One walk gathers the link nodes and the text
 * nodes outside links and images; then existing links that run too far are shortened, and the
 * texts are split into plain and link nodes. relaxed_address_length decides what counts as an
 * address, and trimmed_length finds the end of both new and existing ones.
 */
#include "documents/relaxed_autolinks.hpp"

#include <string>
#include <vector>

#include "infra/ascii.hpp"

namespace tolvane::documents {
namespace {

bool is_scheme_char(char c) {
    return is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}
// Where an address ends, as the autolink extension ends its own.
bool ends_address(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<';
}
bool is_trailing_punctuation(char c) {
    constexpr std::string_view TRAILING_MARKS = "?!.,:*_~'\"";
    return TRAILING_MARKS.find(c) != std::string_view::npos;
}

// The address without trailing punctuation and without closers it did not open.
std::size_t trimmed_length(std::string_view address) {
    std::size_t end = address.size();
    while (end > 0) {
        const char last = address[end - 1];
        if (is_trailing_punctuation(last)) {
            --end;
            continue;
        }
        const char opener = last == ')' ? '(' : last == ']' ? '[' : last == '}' ? '{' : '\0';
        if (opener == '\0') break;
        const std::string_view kept = address.substr(0, end);
        std::size_t opened = 0, closed = 0;
        for (char c : kept) {
            opened += c == opener;
            closed += c == last;
        }
        if (closed <= opened) break;
        --end;
    }
    return end;
}

bool is_inside_link(cmark_node* node) {
    // The walk goes up to the root, as emphasis or the like may stand between the text and its
    // link.
    for (cmark_node* up = cmark_node_parent(node); up != nullptr; up = cmark_node_parent(up)) {
        const cmark_node_type type = cmark_node_get_type(up);
        if (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE) return true;
    }
    return false;
}

cmark_node* text_node(std::string_view literal) {
    cmark_node* node = cmark_node_new(CMARK_NODE_TEXT);
    // cmark wants a terminated string, which a view into a longer text is not, hence the copy.
    cmark_node_set_literal(node, std::string(literal).c_str());
    return node;
}

cmark_node* link_node(std::string_view address) {
    cmark_node* link = cmark_node_new(CMARK_NODE_LINK);
    const std::string url(address);
    cmark_node_set_url(link, url.c_str());
    cmark_node_append_child(link, text_node(address));
    return link;
}

// Splits a text node at each address it holds.
void link_addresses_in(cmark_node* text) {
    const std::string literal = cmark_node_get_literal(text);
    std::vector<cmark_node*> pieces;
    std::size_t plain_from = 0;
    for (std::size_t at = 0; at < literal.size();) {
        const bool starts =
            is_ascii_alpha(literal[at]) && (at == 0 || !is_ascii_alphanumeric(literal[at - 1]));
        const std::size_t length =
            starts ? relaxed_address_length(std::string_view(literal).substr(at)) : 0;
        if (length == 0) {
            ++at;
            continue;
        }
        if (at > plain_from)
            pieces.push_back(text_node(literal.substr(plain_from, at - plain_from)));
        pieces.push_back(link_node(std::string_view(literal).substr(at, length)));
        at += length;
        plain_from = at;
    }
    if (pieces.empty()) return;
    if (plain_from < literal.size()) pieces.push_back(text_node(literal.substr(plain_from)));
    // The pieces are chained behind the original one by one, which keeps their order; the original
    // is freed last because it marks the place.
    cmark_node* after = text;
    for (cmark_node* piece : pieces) {
        cmark_node_insert_after(after, piece);
        after = piece;
    }
    cmark_node_free(text);
}

// An extension link written as its own address ("http://a.b}") gives back
// the closers it did not open to the text after it.
void trim_extension_link(cmark_node* link) {
    cmark_node* text = cmark_node_first_child(link);
    if (text == nullptr || cmark_node_next(text) != nullptr ||
        cmark_node_get_type(text) != CMARK_NODE_TEXT) {
        return;
    }
    const std::string shown = cmark_node_get_literal(text);
    const std::string url = cmark_node_get_url(link);
    if (shown.empty() || !url.ends_with(shown)) return;
    const std::size_t kept = trimmed_length(shown);
    if (kept == shown.size() || kept == 0) return;
    const std::string rest = shown.substr(kept);
    cmark_node_set_literal(text, shown.substr(0, kept).c_str());
    cmark_node_set_url(link, url.substr(0, url.size() - rest.size()).c_str());
    cmark_node_insert_after(link, text_node(rest));
}

}  // namespace

std::size_t relaxed_address_length(std::string_view text) {
    std::size_t at = 0;
    if (at >= text.size() || !is_ascii_alpha(text[at])) return 0;
    while (at < text.size() && is_scheme_char(text[at])) ++at;
    if (text.substr(at, 3) != "://") return 0;
    const std::size_t host = at + 3;
    std::size_t end = host;
    while (end < text.size() && !ends_address(text[end])) ++end;
    const std::size_t kept = trimmed_length(text.substr(0, end));
    return kept > host ? kept : 0;
}

void link_relaxed_addresses(cmark_node* document) {
    // Nodes are gathered first and changed after the iterator is freed, since the later steps
    // insert and free nodes that a running walk might still visit.
    std::vector<cmark_node*> texts;
    std::vector<cmark_node*> links;
    cmark_iter* iter = cmark_iter_new(document);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        if (event != CMARK_EVENT_ENTER) continue;
        cmark_node* node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_TEXT && !is_inside_link(node)) texts.push_back(node);
        if (type == CMARK_NODE_LINK) links.push_back(node);
    }
    cmark_iter_free(iter);
    // The extension's links are trimmed first: the text they give back may
    // not be linked again.
    for (cmark_node* link : links) trim_extension_link(link);
    for (cmark_node* text : texts) link_addresses_in(text);
}

}  // namespace tolvane::documents
