#pragma once
// Importing a PDF file as a new markdown document at the top of a project
// folder: its text is extracted, repaired, rebuilt into headings and
// paragraphs and normalised as CommonMark. No sidecar is written and no
// database is touched.
//
// Threads: import_pdf blocks (it reads up to MAX_PDF_IMPORT_BYTES, parses
// every page and flushes the new file to disk), so it never runs on the main
// thread. import_pdf_to_markdown is the body of the command: it hands
// import_pdf to the blocking pool in the order of the document named
// `destination_name` (project/document_order.hpp) and answers when the import
// is done. Neither keeps state; concurrent imports are safe.
//
// Errors are the command's texts with their kinds, in the order the checks run:
//   "Source path must be absolute: {sourcePath}" (invalid input)
//   "Source PDF file does not exist at path: {sourcePath}" (not found)
//   "Source path is not a file" (invalid input)
//   "File must be a PDF (.pdf extension)" (invalid input)
//   "PDF file is too large to import (limit 100 MiB)" (invalid input)
//   "Failed to extract text from PDF: {reason}" (invalid input; I/O when the
//   file could not be read)
//   the path guard's refusal of a candidate name, unchanged (invalid input)
//   "Too many filename conflicts" (invalid input)
//   "Failed to write markdown file: {I/O error}" (I/O, with the full disk's
//   record when one caused it; also for a missing project, whose folder is
//   never created)
//   and, from the command only, "PDF import did not finish: {reason}"
//   (internal) when the blocking pool drops the work unrun (the application
//   is shutting down)
// Nothing is written before the document itself, which is written atomically
// and never over an existing file.

#include <cstdint>
#include <string>
#include <string_view>

#include "command/deferred.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane {
class Runtime;
}

namespace tolvane::documents {

// Larger files are refused before they are read.
inline constexpr std::uint64_t MAX_PDF_IMPORT_BYTES = 100ULL * 1024 * 1024;

// Writes the document under `destination_name` (".md" appended unless it ends
// so, in any case) or, when that is taken, under "{stem}-1.md" up to
// "{stem}-999.md", and returns the name written, relative to the project folder.
KindedResult<std::string> import_pdf(std::string_view project_id, std::string_view source_path,
                                     std::string_view destination_name);

// The command: import_pdf on the runtime's blocking pool, after the work sent
// before it for the document it is named for, its answer unchanged.
command::Deferred<KindedResult<std::string>> import_pdf_to_markdown(
    std::string_view project_id, std::string_view source_path, std::string_view destination_name,
    Runtime& runtime);

// The text steps of the import, from extracted text to the document's markdown:
// repair_misdecoded_text, undo_backslash_escapes, insert_missing_spaces,
// normalize_typography, pdf_text_to_markdown, then normalize_markdown, whose
// failure keeps the markdown as it was.
std::string markdown_from_pdf_text(std::string_view text);

}  // namespace tolvane::documents
