#pragma once
// The addressable paragraphs of a document: the top-level "paragraph" nodes of
// its TipTap sidecar that carry a string id and non-blank text. Headings,
// list items, quotes, table cells and code blocks are never addressable.
//
// None of these operations fails: an absent sidecar (see sidecar_reader.hpp)
// or unparseable text gives an empty list or set. Any thread; those that read
// a document's sidecar may store a rebuilt one (current_sidecar.hpp).

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/paragraph_ids.hpp"
#include "infra/clock.hpp"

namespace tolvane::project::tiptap {

struct SidecarParagraph {
    std::string id;
    std::string text;  // node_plain_text, untrimmed; its trimmed form is never empty

    bool operator==(const SidecarParagraph&) const = default;
};

// Byte-wise and case-sensitive: "a.md" is a markdown document, "a.MD" is not.
bool is_markdown_path(std::string_view file_path);

std::vector<SidecarParagraph> paragraphs_of_doc(const nlohmann::json& document);
std::vector<SidecarParagraph> extract_paragraphs(std::string_view json_text);

// The document's current sidecar (current_sidecar.hpp, a stale one rebuilt and
// none synthesised); absent for an id that names no project.
std::optional<std::string> load_sidecar_for_file(std::string_view project_id,
                                                 std::string_view file_path);
// True when the path is a markdown document whose sidecar is absent.
bool sidecar_missing(std::string_view project_id, std::string_view file_path);
// The ids of the addressable paragraphs of the document's sidecar, kept from
// an earlier call while neither file has changed (remembered_paragraph_ids.hpp).
ParagraphIdSet paragraph_id_set(std::string_view project_id, std::string_view file_path,
                                const Clock& clock = system_clock());

}  // namespace tolvane::project::tiptap
