#include "documents/sidecar_synthesis.hpp"

#include <fmt/format.h>

#include <cerrno>

#include "documents/current_sidecar.hpp"
#include "project/existing_project.hpp"
#include "project/file_contents.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_reader.hpp"

namespace tolvane::project::tiptap {

KindedResult<EnsuredParagraphs> ensure_sidecar_paragraphs(std::string_view project_id,
                                                          std::string_view file_path) {
    if (!is_markdown_path(file_path)) return EnsuredParagraphs{};
    // An id that names no project reads like a project without the document.
    if (!existing_project_dir(project_id))
        return std::unexpected(
            fmt::format("Failed to read file: {}", IoError::from_os(ENOENT).message()));

    auto document = files::read_document(project_id, file_path);
    if (!document) {
        // Another program rewrote it in another encoding: a stored sidecar
        // describes a text that is no longer there.
        if (files::is_not_utf8(document.error()))
            return std::unexpected(std::move(document).error());
        // Without its document there is nothing to judge a stored sidecar by.
        if (const auto stored = read_sidecar(files::sidecar_json_path(project_id, file_path)))
            return EnsuredParagraphs{extract_paragraphs(*stored), false};
        return std::unexpected(std::move(document).error());
    }
    CurrentSidecar current =
        current_sidecar(project_id, file_path, *document, WhenAbsent::Synthesise);
    if (current.write_failure) return std::unexpected(std::move(*current.write_failure));
    if (current.rebuilt_paragraphs)
        return EnsuredParagraphs{std::move(*current.rebuilt_paragraphs), true};
    return EnsuredParagraphs{extract_paragraphs(*current.text), false};
}

}  // namespace tolvane::project::tiptap
