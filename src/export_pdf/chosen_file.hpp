#pragma once
// Reading one file that the user chose for a PDF export, and the end that
// every PDF export reaches on this platform.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::pdf {

struct ChosenFile {
    std::filesystem::path path;  // the project folder joined with the requested path
    std::string text;
};

// nullopt when the path guard refuses the requested path (links are resolved
// before its containment check, so nothing outside the project is read) or
// when the joined path's metadata cannot be read: such a path is skipped.
// IoError "Failed to read {}: {}" (requested path, system error) when the
// file exists but cannot be read as UTF-8 text.
Result<std::optional<ChosenFile>> read_chosen_file(const std::filesystem::path& project,
                                                   std::string_view relative);

// Creates the output's folder (an IoError when that fails), then refuses with
// InternalError "PDF export is only supported on macOS and iOS", lacking the
// "pdf_renderer": there is no page renderer for the manifest here.
Result<ExportPdfResult> end_without_renderer(std::string_view output_path);

}  // namespace tolvane::export_::pdf
