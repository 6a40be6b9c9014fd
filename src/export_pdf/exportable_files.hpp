#pragma once
// The documents of a project that the PDF export offers (command
// `get_pdf_export_manifest`), with their word counts.

#include <string_view>
#include <vector>

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::pdf {

// Every regular file below the project folder whose extension is exactly
// "md", "txt" or "fountain", with its word count (as the project's documents
// count words; a markdown file's those of its document's text blocks, as the
// editor counts it, so that its markers are no words), sorted by its
// project-relative path (bytes, shorter prefix first). Hidden entries and
// everything below a hidden folder are left out, links are neither listed nor
// followed, and unreadable entries are passed over; a file that is not UTF-8
// text counts 0 words.
// Errors: NotFound "Project not found: {}". Blocking; any thread.
Result<std::vector<PdfExportableFile>> get_pdf_export_manifest(std::string_view project_id);

}  // namespace tolvane::export_::pdf
