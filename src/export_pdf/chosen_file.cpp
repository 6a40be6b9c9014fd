/*
 * Turns a requested path into a file's path and text, with separate answers for a path to skip and
 * a file that fails to read, and holds the shared last step of the exports.
 */
#include "export_pdf/chosen_file.hpp"

#include <system_error>

#include "export/export_paths.hpp"
#include "infra/text_file.hpp"

namespace tolvane::export_::pdf {

namespace fs = std::filesystem;

Result<std::optional<ChosenFile>> read_chosen_file(const fs::path& project,
                                                   std::string_view relative) {
    auto joined = guarded_project_file(project, relative);
    if (!joined) return std::nullopt;
    std::error_code error;
    if (!fs::exists(fs::status(*joined, error))) return std::nullopt;
    auto text = read_regular_text_file(*joined);
    if (!text) {
        // The error keeps its kind, so callers can still tell causes apart, and names the path as
        // requested.
        return std::unexpected(IoError::custom(
            text.error().kind(),
            "Failed to read " + std::string(relative) + ": " + text.error().message()));
    }
    return ChosenFile{std::move(*joined), std::move(*text)};
}

Result<ExportPdfResult> end_without_renderer(std::string_view output_path) {
    // The folder comes first, so a failure to create it is reported in place of the refusal.
    TRY(create_output_folder(fs::path(output_path)));
    return std::unexpected(AppError::internal("PDF export is only supported on macOS and iOS")
                               .lacking("pdf_renderer"));
}

}  // namespace tolvane::export_::pdf
