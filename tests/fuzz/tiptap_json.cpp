// A document's TipTap sidecar as the editor (or anything else) left it on
// disk: whether it reads as present, its addressable paragraphs, its one-pass
// outline, and a conversion that carries its ids over. The markdown converted
// is the sidecar's own paragraph texts, one to a line, so that the carried ids
// and the rejoined hard-broken paragraphs are really used.
//
// The one-pass outline promises to judge the text as nlohmann's parser does,
// short of that parser's taking a NUL byte for the end of the text (strict JSON
// holds none, and the codec that judges stored sidecars refuses it), and to give
// node_plain_text's texts: the target holds it to that.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/markdown_to_tiptap.hpp"
#include "documents/sidecar_outline.hpp"
#include "documents/sidecar_paragraphs.hpp"
#include "documents/tiptap_text.hpp"
#include "project/sidecar_reader.hpp"

namespace {

using namespace tolvane::project::tiptap;

using IdAndText = std::pair<std::string, std::string>;

// The top-level paragraphs with a string id, read from the parsed value.
std::optional<std::vector<IdAndText>> paragraphs_by_value(const nlohmann::json& document) {
    if (!document.is_object()) return std::nullopt;
    const auto content = document.find("content");
    if (content == document.end() || !content->is_array()) return std::nullopt;
    std::vector<IdAndText> out;
    for (const nlohmann::json& node : *content) {
        if (!node.is_object() || node.value("type", nlohmann::json()) != "paragraph") continue;
        const auto attrs = node.find("attrs");
        if (attrs == node.end() || !attrs->is_object()) continue;
        const auto id = attrs->find("id");
        if (id == attrs->end() || !id->is_string()) continue;
        out.emplace_back(id->get<std::string>(), node_plain_text(node));
    }
    return out;
}

void check_outline(const std::optional<std::vector<OutlineParagraph>>& outline,
                   std::string_view sidecar, const nlohmann::json& document) {
    std::optional<std::vector<IdAndText>> read;
    if (outline) {
        read.emplace();
        for (const OutlineParagraph& paragraph : *outline)
            read->emplace_back(paragraph.id, paragraph.text);
    }
    const bool holds_nul = sidecar.find('\0') != std::string_view::npos;
    if (read != (holds_nul ? std::nullopt : paragraphs_by_value(document))) {
        std::fprintf(stderr, "the outline disagrees with the parsed sidecar\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sidecar(reinterpret_cast<const char*>(data), size);
    (void)absent_sidecar_reason(sidecar);
    (void)extract_paragraphs(sidecar);
    const nlohmann::json document = nlohmann::json::parse(sidecar, nullptr, false);
    if (!document.is_discarded()) (void)paragraphs_of_doc(document);
    const auto outline = read_sidecar_outline(sidecar);
    check_outline(outline, sidecar, document);

    std::string markdown;
    if (outline) {
        for (const OutlineParagraph& paragraph : *outline) {
            if (paragraph.segments) {
                for (const std::string& segment : *paragraph.segments) markdown += segment + "\n";
            } else {
                markdown += paragraph.text + "\n";
            }
        }
    }
    (void)markdown_to_tiptap(markdown, sidecar);
    return 0;
}
