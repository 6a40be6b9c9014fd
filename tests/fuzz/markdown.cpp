// Markdown documents written outside the editor: their TipTap conversion, and
// the GitHub-flavoured renderings of the same text.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "documents/gfm_markdown.hpp"
#include "documents/markdown_to_tiptap.hpp"
#include "documents/sidecar_paragraphs.hpp"
#include "infra/json/codec.hpp"

namespace {

using namespace tolvane;

// The conversion promises the bytes json::write_compact gives for its
// document, and the paragraphs extract_paragraphs reads from them.
void check_conversion(const project::tiptap::MarkdownConversion& conversion) {
    const auto document = json::parse(conversion.json);
    const bool same_bytes = document && json::write_compact(*document) == conversion.json;
    if (!same_bytes ||
        project::tiptap::extract_paragraphs(conversion.json) != conversion.paragraphs) {
        std::fprintf(stderr, "the conversion broke its promise: %s\n", conversion.json.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markdown(reinterpret_cast<const char*>(data), size);
    check_conversion(project::tiptap::markdown_to_tiptap(markdown, std::nullopt));
    (void)documents::render_gfm(markdown, documents::GfmOutput::Html);
    (void)documents::render_gfm(markdown, documents::GfmOutput::CommonMark);
    return 0;
}
