/*
 * Turns the bytes of a PDF into one string in two stages: the pages are read and rebuilt into
 * lines, then the lines are joined. An error from opening or from a single page ends the
 * extraction through TRY, with no partial text.
 */
#include "documents/pdf/pdf_text_extraction.hpp"

#include <vector>

#include "documents/pdf/pdf_layout.hpp"
#include "documents/pdf/pdf_line_cleanup.hpp"
#include "documents/pdf/poppler_document.hpp"
#include "infra/utf8.hpp"

namespace tolvane::documents {

TextResult<std::string> extract_pdf_text(std::string pdf_bytes) {
    const PdfDocument document = TRY(PdfDocument::from_bytes(std::move(pdf_bytes)));
    std::vector<std::vector<PdfLine>> pages;
    pages.reserve(static_cast<std::size_t>(document.page_count()));
    for (int index = 0; index < document.page_count(); ++index) {
        const std::vector<PdfWord> words = TRY(document.page_words(index));
        pages.push_back(reconstruct_page_lines(words));
    }
    // Running lines are looked for once the pages are all collected, as this call takes them
    // together.
    remove_running_lines(pages);

    std::string text;
    bool first_line = true;
    for (const auto& page : pages) {
        for (std::size_t i = 0; i < page.size(); ++i) {
            // A page's first line (i == 0) gets a single line feed even when its after_gap is set.
            if (!first_line) text += (i > 0 && page[i].after_gap) ? "\n\n" : "\n";
            text += page[i].text;
            first_line = false;
        }
    }
    // Poppler's UTF-16 may hold lone surrogates; the steps after this read UTF-8.
    return utf8::to_lossy(text);
}

}  // namespace tolvane::documents
