#pragma once
// The one wrapper of poppler: a PDF document opened from its bytes, and the
// positioned words of its pages. Nothing else calls poppler.
//
// Errors are plain texts for the import's "Failed to extract text from PDF:
// {}". Poppler's own diagnostics go to the log at DEBUG under target "poppler"
// instead of standard error. Threads: a document belongs to the thread that
// uses it (poppler documents are not safe to share); separate documents may
// be used on separate threads, and their calls into poppler take turns, as
// poppler's first page of a process sets up shared colour profiles unlocked.

#include <memory>
#include <string>
#include <vector>

#include "documents/pdf/pdf_word.hpp"
#include "infra/result.hpp"

namespace poppler {
class document;
}

namespace tolvane::documents {

class PdfDocument {
public:
    // The document keeps the bytes. Fails with "the file is not a
    // readable PDF document" when poppler cannot parse them, and with "the
    // document is protected by a password" when it is encrypted and the empty
    // password does not open it.
    static TextResult<PdfDocument> from_bytes(std::string bytes);

    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    ~PdfDocument();

    int page_count() const;

    // The words of the page at the 0-based index, in poppler's order. Fails with
    // "page {n} could not be read" (1-based) when poppler cannot load the page.
    TextResult<std::vector<PdfWord>> page_words(int index) const;

private:
    struct DocumentDeleter {
        void operator()(poppler::document* document) const;
    };
    PdfDocument(std::unique_ptr<const std::string> bytes,
                std::unique_ptr<poppler::document, DocumentDeleter> document);

    // Poppler reads the bytes in place: they must outlive the document, which
    // is destroyed first as the later member.
    std::unique_ptr<const std::string> m_bytes;
    std::unique_ptr<poppler::document, DocumentDeleter> m_document;
};

}  // namespace tolvane::documents
