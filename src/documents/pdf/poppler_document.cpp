/*
 * Opens a PDF with poppler from bytes in memory and copies out the words of a page as plain
 * structs. from_bytes checks size, readability and password before a PdfDocument exists;
 * page_count and page_words then work on it. Calls that touch a document take one process-wide
 * lock, and so does its deletion.
 */
#include "documents/pdf/poppler_document.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <fmt/format.h>

#include <limits>
#include <mutex>

#include "infra/log.hpp"

namespace tolvane::documents {

namespace {

void log_poppler_message(const std::string& message, void* /*closure*/) {
    log::debug("poppler", "{}", message);
}

// Poppler's error function is process-wide, so call_once sets it a single time however many
// threads open documents.
void route_diagnostics_to_log() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(log_poppler_message, nullptr); });
}

// Poppler's graphics state creates its shared colour profiles on first use without
// a lock, and two pages read at once in a new process can free one of them twice
// ("double free or corruption"). Every call into poppler holds this lock; reading
// a document's words is short beside the import around it.
std::unique_lock<std::mutex> poppler_turn() {
    static std::mutex turn;
    return std::unique_lock(turn);
}

std::string to_utf8(const poppler::ustring& text) {
    const poppler::byte_array bytes = text.to_utf8();
    return {bytes.begin(), bytes.end()};
}

}  // namespace

// The mutex is not recursive: a document must not be destroyed by a thread that still holds the
// turn, or the thread would wait for itself here.
void PdfDocument::DocumentDeleter::operator()(poppler::document* document) const {
    const auto turn = poppler_turn();
    delete document;
}

PdfDocument::PdfDocument(std::unique_ptr<const std::string> bytes,
                         std::unique_ptr<poppler::document, DocumentDeleter> document)
    : m_bytes(std::move(bytes)), m_document(std::move(document)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

TextResult<PdfDocument> PdfDocument::from_bytes(std::string bytes) {
    route_diagnostics_to_log();
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::unexpected(std::string("the file is too large for the PDF reader"));
    // The string goes to the heap so that its characters keep their address when the PdfDocument
    // is moved; a short string moved by value could take its characters to a new place.
    auto owned = std::make_unique<const std::string>(std::move(bytes));
    auto turn = poppler_turn();
    std::unique_ptr<poppler::document, DocumentDeleter> document(
        poppler::document::load_from_raw_data(owned->data(), static_cast<int>(owned->size())));
    if (!document) return std::unexpected(std::string("the file is not a readable PDF document"));
    const bool locked = document->is_locked();
    // Released before the password exit: there `document` is destroyed ahead of `turn`, and its
    // deleter takes the same lock.
    turn.unlock();
    if (locked) return std::unexpected(std::string("the document is protected by a password"));
    return PdfDocument(std::move(owned), std::move(document));
}

int PdfDocument::page_count() const {
    const auto turn = poppler_turn();
    return m_document->pages();
}

TextResult<std::vector<PdfWord>> PdfDocument::page_words(int index) const {
    const auto turn = poppler_turn();
    // Declared after `turn`, so the page is deleted while the lock is still held.
    const std::unique_ptr<poppler::page> page(m_document->create_page(index));
    if (!page) return std::unexpected(fmt::format("page {} could not be read", index + 1));
    std::vector<PdfWord> words;
    for (const poppler::text_box& box : page->text_list()) {
        const poppler::rectf bounds = box.bbox();
        words.push_back({
            .text = to_utf8(box.text()),
            .left = bounds.left(),
            .top = bounds.top(),
            .right = bounds.right(),
            .bottom = bounds.bottom(),
            .space_after = box.has_space_after(),
        });
    }
    return words;
}

}  // namespace tolvane::documents
