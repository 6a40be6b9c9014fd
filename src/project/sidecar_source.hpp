#pragma once
// What a TipTap sidecar was written from. Every save stores, as the last member
// of the sidecar's top-level object, "markdownSha256": the SHA-256 of the
// document text saved with it (64 lowercase hex digits). A document changed
// since, by another program or by a write of its text alone, no longer matches
// its sidecar, and the sidecar no longer says what the document holds.
//
// A sidecar stored before the record existed carries none; it is judged by the
// files' times instead: every save of that time wrote the sidecar first and the
// document moments later, so a document written well after its sidecar was
// changed by someone else.
//
// Pure, or reading only the files' times; never fails. Any thread.

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::project::tiptap {

// How much later than its unrecorded sidecar a document may have been written
// and still count as saved with it.
inline constexpr std::chrono::seconds UNRECORDED_SAVE_SPREAD{10};

// The digest a sidecar records for a document text.
std::string document_digest(std::string_view document_text);

// The digest recorded at the end of a sidecar's text, when it holds one.
std::optional<std::string_view> recorded_digest(std::string_view sidecar_text);

// The sidecar to store for valid JSON text `json_content` saved with
// `document_text`: the object with the record as its last member (a record it
// already held is replaced); JSON that is no object is stored as it is.
std::string with_recorded_digest(std::string_view json_content, std::string_view document_text);

// The same text in two stretches, written one after the other: the object's
// text as it came, up to its last member, then the record and the closing
// brace. A large editor JSON is so stored without a copy. `json_content` must
// outlive it.
class RecordedSidecar {
public:
    RecordedSidecar(std::string_view json_content, std::string_view document_text);
    RecordedSidecar(const RecordedSidecar&) = delete;
    RecordedSidecar& operator=(const RecordedSidecar&) = delete;

    std::array<std::string_view, 2> stretches() const { return {m_head, m_tail}; }

private:
    // The object without its old record, when only a parse could take that out.
    std::string m_rebuilt;
    std::string_view m_head;
    std::string m_tail;
};

// The sidecar's text without its record: the editor's JSON as it was saved.
// A text without a record is answered unchanged.
std::string without_recorded_digest(std::string_view sidecar_text);

// Whether the sidecar read from `sidecar_path` describes the document text read
// from `document_path`: by its record, or by the files' times when it has none.
// Times that cannot be read leave the sidecar trusted.
bool sidecar_describes(std::string_view sidecar_text, const std::filesystem::path& sidecar_path,
                       std::string_view document_text, const std::filesystem::path& document_path);

}  // namespace tolvane::project::tiptap
