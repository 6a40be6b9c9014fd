#pragma once
// Autolinks beyond what the autolink extension finds: an address of any
// scheme ("scheme://…") in plain text becomes a link, also inside brackets
// and braces, and a closing bracket or brace that the address did not open
// is left out of it, including on the extension's own links. Addresses in
// links, images and code stay as they are. Internal to the cmark-gfm wrapper.

#include <cmark-gfm.h>

#include <cstddef>
#include <string_view>

namespace tolvane::documents {

// The length of the address at the start of `text`, trailing punctuation and
// unopened closers left out; 0 when `text` does not start with one.
std::size_t relaxed_address_length(std::string_view text);

// Links every such address under `document`; the text nodes must be consolidated.
void link_relaxed_addresses(cmark_node* document);

}  // namespace tolvane::documents
