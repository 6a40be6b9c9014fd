#pragma once
// The text of a whole PDF document: every page in order, its lines rebuilt in
// reading order (columns one after the other), running headers and footers
// dropped, one line feed between lines and a blank line where the page shows
// a paragraph gap. A page break is a plain line break, so a paragraph (and a
// hyphenated word) may run on across it.
//
// Errors: the texts of PdfDocument (not a PDF, password protected, a page
// that cannot be read). Blocking for large documents; any thread.

#include <string>

#include "infra/result.hpp"

namespace tolvane::documents {

TextResult<std::string> extract_pdf_text(std::string pdf_bytes);

}  // namespace tolvane::documents
