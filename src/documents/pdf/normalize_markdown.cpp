#include "documents/pdf/normalize_markdown.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <array>
#include <memory>
#include <mutex>

#include "infra/utf8.hpp"

namespace tolvane::documents {

namespace {

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct RenderedDeleter {
    void operator()(char* text) const { cmark_get_default_mem_allocator()->free(text); }
};
using ParserPtr = std::unique_ptr<cmark_parser, ParserDeleter>;
using NodePtr = std::unique_ptr<cmark_node, NodeDeleter>;
using RenderedPtr = std::unique_ptr<char, RenderedDeleter>;

constexpr std::array<const char*, 4> EXTENSIONS = {"table", "strikethrough", "autolink",
                                                   "tasklist"};

void register_extensions() {
    // The registry is process-wide and not safe to fill from two threads at once.
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

}  // namespace

TextResult<std::string> normalize_markdown(std::string_view markdown) {
    register_extensions();
    ParserPtr parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    if (!parser) return std::unexpected(std::string("the markdown parser could not be created"));
    for (const char* name : EXTENSIONS) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    NodePtr document(cmark_parser_finish(parser.get()));
    if (!document) return std::unexpected(std::string("the markdown could not be parsed"));
    RenderedPtr rendered(cmark_render_commonmark(document.get(), CMARK_OPT_DEFAULT, 0));
    if (!rendered) return std::unexpected(std::string("the markdown could not be rendered"));
    std::string text(rendered.get());
    if (!utf8::is_valid(text))
        return std::unexpected(std::string("the rendered markdown is not valid UTF-8"));
    return text;
}

}  // namespace tolvane::documents
