/*
 * Reads the document, then finds the sidecar for that same text, so the content and the JSON
 * returned together belong together.
 */
#include "documents/document_with_sidecar.hpp"

#include "documents/current_sidecar.hpp"
#include "infra/uuid.hpp"
#include "project/sidecar_source.hpp"

namespace tolvane::project::tiptap {

KindedResult<files::FileContentWithJsonResponse> get_file_content_with_json(
    std::string_view project_id, std::string_view file_path) {
    files::DocumentText document = TRY(files::read_document(project_id, file_path));
    // With Leave, opening a markdown document that has no sidecar creates none, though a stale one
    // is still rebuilt and written back.
    CurrentSidecar current = current_sidecar(project_id, file_path, document, WhenAbsent::Leave);
    // The record is the store's own; the editor gets back the JSON it saved.
    std::optional<std::string> json;
    if (current.text) json = without_recorded_digest(*current.text);
    const bool has_json = json.has_value();
    // The id is new on each call and the version is fixed at 1, so neither tells two reads apart
    // by content.
    return files::FileContentWithJsonResponse{.node_id = uuid_v4(),
                                              .content = std::move(document.text),
                                              .json_content = std::move(json),
                                              .version = 1,
                                              .has_json = has_json};
}

}  // namespace tolvane::project::tiptap
