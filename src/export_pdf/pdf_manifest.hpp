#pragma once
// The PDF manifest of chosen prose documents (command `export_pdf`): the
// title and, per chosen file that exists, a chapter named by the file's stem
// and made of text and image blocks, as compact JSON with keys in byte order.

#include <filesystem>
#include <string>

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::pdf {

// The manifest text of input's files, each read as markdown; a path the path
// guard refuses or that does not exist gives no chapter.
// Errors: the IoError of read_chosen_file (export_pdf/chosen_file.hpp).
Result<std::string> pdf_manifest_text(const std::filesystem::path& project,
                                      const ExportPdfInput& input);

// The body of `export_pdf`. Errors, in this order: NotFound "Project not
// found: {}"; InvalidInput "No files selected for export"; a selection made
// only of ".fountain" paths goes to the screenplay manifest
// (export_pdf/screenplay_manifest.hpp); otherwise the manifest's errors; the
// output folder's IoError; and, every other time, the platform's refusal
// (end_without_renderer): no PDF is ever written here. Blocking; any thread.
Result<ExportPdfResult> build_pdf_manifest(const ExportPdfInput& input);

}  // namespace tolvane::export_::pdf
