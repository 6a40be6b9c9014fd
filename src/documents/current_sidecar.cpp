#include "documents/current_sidecar.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <mutex>

#include "documents/markdown_to_tiptap.hpp"
#include "infra/atomic_write.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_reader.hpp"
#include "project/sidecar_source.hpp"

namespace tolvane::project::tiptap {

namespace {

// Without it two writers of one document's sidecar both write, and the ids
// the earlier caller answered are gone from the file.
std::mutex g_sidecar_write_mutex;

// Atomic, so a crash mid-write cannot leave a sidecar that reads as absent and
// would be synthesised again under new ids.
std::optional<std::string> write_sidecar(std::string_view project_id,
                                         const std::filesystem::path& path, std::string_view text) {
    std::error_code error;
    std::filesystem::create_directories(paths::project_content_dir(project_id), error);
    if (error) {
        return fmt::format("Failed to create content JSON directory: {}",
                           IoError::from_error_code(error).message());
    }
    if (auto written = write_file_atomically(path, text); !written) {
        return fmt::format("Failed to write JSON: {}", written.error().io_text());
    }
    return std::nullopt;
}

}  // namespace

CurrentSidecar current_sidecar(std::string_view project_id, std::string_view file_path,
                               const files::DocumentText& document, WhenAbsent when_absent) {
    const std::filesystem::path path = files::sidecar_json_path(project_id, file_path);
    const std::lock_guard lock(g_sidecar_write_mutex);
    std::optional<std::string> stored = read_sidecar(path);
    if (stored && sidecar_describes(*stored, path, document.text, document.path)) {
        return CurrentSidecar{.text = std::move(stored)};
    }
    if (!is_markdown_path(file_path)) return CurrentSidecar{};
    if (!stored && when_absent == WhenAbsent::Leave) return CurrentSidecar{};

    MarkdownConversion conversion = markdown_to_tiptap(document.text, stored);
    std::string rebuilt = with_recorded_digest(conversion.json, document.text);
    std::optional<std::string> failure = write_sidecar(project_id, path, rebuilt);
    // Readers answer the rebuilt sidecar all the same; the next save stores one.
    if (failure) {
        log::write(log::Level::Warn, "studio_lib::project::tiptap",
                   "could not store the sidecar rebuilt from the document's text",
                   {{"error", *failure}});
    }
    return CurrentSidecar{.text = std::move(rebuilt),
                          .rebuilt_paragraphs = std::move(conversion.paragraphs),
                          .write_failure = std::move(failure)};
}

}  // namespace tolvane::project::tiptap
