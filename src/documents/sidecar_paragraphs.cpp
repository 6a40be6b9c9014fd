/*
 * Finds a document's sidecar text and reduces it to the top-level paragraphs that can be addressed
 * by id. Loading chooses its source by whether the document itself can be read; extraction parses
 * the text and filters its nodes. The id set chains the two inside a callback, which goes to the
 * remembering layer together with the paths of both files, or runs directly when the project has
 * no directory.
 */
#include "documents/sidecar_paragraphs.hpp"

#include <nlohmann/json.hpp>

#include "documents/current_sidecar.hpp"
#include "documents/remembered_paragraph_ids.hpp"
#include "documents/tiptap_text.hpp"
#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "project/existing_project.hpp"
#include "project/file_contents.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_reader.hpp"

namespace tolvane::project::tiptap {

bool is_markdown_path(std::string_view file_path) {
    return file_path.ends_with(".md");
}

std::vector<SidecarParagraph> paragraphs_of_doc(const nlohmann::json& document) {
    std::vector<SidecarParagraph> paragraphs;
    if (!document.is_object()) return paragraphs;
    const auto content = document.find("content");
    if (content == document.end() || !content->is_array()) return paragraphs;
    for (const nlohmann::json& node : *content) {
        if (!node.is_object()) continue;
        const auto type = node.find("type");
        if (type == node.end() || !type->is_string() || *type != "paragraph") continue;
        const auto attrs = node.find("attrs");
        if (attrs == node.end() || !attrs->is_object()) continue;
        const auto id = attrs->find("id");
        if (id == attrs->end() || !id->is_string()) continue;
        // The trim only decides whether the paragraph counts; the text is kept as it was, so " Hi
        // " keeps its spaces while a paragraph of blanks is dropped.
        std::string text = node_plain_text(node);
        if (trim_text(text).empty()) continue;
        paragraphs.push_back({id->get<std::string>(), std::move(text)});
    }
    return paragraphs;
}

// Read by the codec, as read_sidecar judges a stored sidecar: nlohmann's own
// parser would take a NUL for the end of the text and accept what follows it.
std::vector<SidecarParagraph> extract_paragraphs(std::string_view json_text) {
    const auto document = json::parse(json_text);
    if (!document) return {};
    return paragraphs_of_doc(*document);
}

std::optional<std::string> load_sidecar_for_file(std::string_view project_id,
                                                 std::string_view file_path) {
    // Refused before the id becomes part of a path to read.
    if (!paths::is_valid_project_id(project_id)) return std::nullopt;
    auto document = files::read_document(project_id, file_path);
    // Without its document there is nothing to judge a stored sidecar by.
    if (!document) return read_sidecar(files::sidecar_json_path(project_id, file_path));
    // Leave keeps a document without a sidecar as it is, so asking through sidecar_missing does
    // not create the very file it asks about.
    return current_sidecar(project_id, file_path, *document, WhenAbsent::Leave).text;
}

bool sidecar_missing(std::string_view project_id, std::string_view file_path) {
    return is_markdown_path(file_path) && !load_sidecar_for_file(project_id, file_path);
}

ParagraphIdSet paragraph_id_set(std::string_view project_id, std::string_view file_path,
                                const Clock& clock) {
    const auto read = [&] {
        ParagraphIdSet ids;
        const auto sidecar = load_sidecar_for_file(project_id, file_path);
        if (!sidecar) return ids;
        for (SidecarParagraph& paragraph : extract_paragraphs(*sidecar))
            ids.insert(std::move(paragraph.id));
        return ids;
    };
    const auto base = existing_project_dir(project_id);
    // Without a project directory there is no document path to remember the ids under, so they are
    // read afresh on each call.
    if (!base) return read();
    return remembered_paragraph_ids(*base / file_path,
                                    files::sidecar_json_path(project_id, file_path), read, clock);
}

}  // namespace tolvane::project::tiptap
