#pragma once
// The screenplay manifest of chosen Fountain files: the script's title and
// its elements in reading order, each tagged with its kind, as compact JSON
// with keys in byte order.

#include <filesystem>
#include <string>

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::pdf {

// The chosen files' texts joined with a page break between non-empty ones and
// parsed as one script. A path the path guard refuses or that does not exist
// is skipped. The title is the title page's last "title" entry (any letter
// case), else input.title, else empty.
// Errors: the IoError of read_chosen_file (export_pdf/chosen_file.hpp).
Result<std::string> screenplay_manifest_text(const std::filesystem::path& project,
                                             const ExportPdfInput& input);

// Builds the manifest, creates the output folder, then ends with the
// platform's refusal (end_without_renderer). Called by build_pdf_manifest once
// the project is known and every chosen path ends in ".fountain".
Result<ExportPdfResult> build_screenplay_manifest(const std::filesystem::path& project,
                                                  const ExportPdfInput& input);

}  // namespace tolvane::export_::pdf
