#include "documents/sidecar_synthesis.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "documents/markdown_to_tiptap.hpp"
#include "infra/atomic_write.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"
#include "project/existing_project.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_reader.hpp"

namespace tolvane::project::tiptap {

namespace {

// Without it two syntheses of one document both write, and the ids the
// earlier caller returns are gone from the file.
std::mutex g_synthesis_mutex;

}  // namespace

TextResult<EnsuredParagraphs> ensure_sidecar_paragraphs(std::string_view project_id,
                                                        std::string_view file_path) {
    if (!is_markdown_path(file_path)) return EnsuredParagraphs{};
    // An id that names no project reads like a project without the document.
    auto base = existing_project_dir(project_id);
    if (!base)
        return std::unexpected(
            fmt::format("Failed to read file: {}", IoError::from_os(ENOENT).message()));

    const std::filesystem::path sidecar_path = files::sidecar_json_path(project_id, file_path);
    const std::lock_guard lock(g_synthesis_mutex);
    if (const auto sidecar = read_sidecar(sidecar_path))
        return EnsuredParagraphs{extract_paragraphs(*sidecar), false};

    const std::filesystem::path document = TRY(paths::resolve_project_path(*base, file_path));
    const auto markdown = read_text_file(document);
    if (!markdown)
        return std::unexpected(fmt::format("Failed to read file: {}", markdown.error().message()));

    MarkdownConversion conversion = markdown_to_tiptap(*markdown, std::nullopt);

    std::error_code error;
    std::filesystem::create_directories(paths::project_content_dir(project_id), error);
    if (error)
        return std::unexpected(fmt::format("Failed to create content JSON directory: {}",
                                           IoError::from_error_code(error).message()));
    // Atomic, so a crash mid-write cannot leave a sidecar that reads as absent
    // and would be synthesised again under new ids.
    if (auto written = write_file_atomically(sidecar_path, conversion.json); !written) {
        const IoError* io = written.error().io_error();
        return std::unexpected(fmt::format("Failed to write JSON: {}",
                                           io ? io->message() : written.error().display()));
    }
    return EnsuredParagraphs{std::move(conversion.paragraphs), true};
}

}  // namespace tolvane::project::tiptap
