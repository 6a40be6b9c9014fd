#pragma once
// Reading and writing a document's contents. A markdown document exists twice:
// its markdown in the project folder and its TipTap JSON sidecar in the
// content folder; the editor saves both at once, storing the markdown as
// received and the JSON with the record of the markdown it was saved with
// (sidecar_source.hpp), and each save records the words it added. Reading a
// document with its sidecar is the documents module's (document_with_sidecar),
// which rebuilds a sidecar that no longer describes its document.
//
// Threads: synchronous, on the caller's thread. Errors: the command's error
// text; the path guard's refusals pass through unchanged. Writes go through
// the atomic-write helper, so a failure never leaves a half-written file. A
// project id that names no existing project (no project.json) is refused
// ("Not found: Project '{id}' not found", with its kind) by the writes, which
// then create nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::project {
class DirtyTimestamps;
}

namespace tolvane::project::files {

struct FileContentResponse {
    std::string node_id;  // fresh for every answer; identifies nothing
    std::string content;
    std::int32_t version = 1;
};
BOOST_DESCRIBE_STRUCT(FileContentResponse, (), (node_id, content, version))

// The answer of get_file_content_with_json (documents/document_with_sidecar.hpp).
struct FileContentWithJsonResponse {
    std::string node_id;
    std::string content;
    std::optional<std::string> json_content;  // the editor JSON that describes `content`
    std::int32_t version = 1;
    bool has_json = false;
};
BOOST_DESCRIBE_STRUCT(FileContentWithJsonResponse, (),
                      (node_id, content, json_content, version, has_json))

enum class RecordWords { No, Yes };

struct DocumentText {
    std::filesystem::path path;  // where the guard resolved the caller's path to
    std::string text;
};

// The document at the caller's path. "Failed to read file: {}" when it is
// missing, unreadable or not UTF-8, with no kind; a missing one answers
// Rejection::NO_SUCH_FILE_RECORD beside it, one that is not UTF-8 the record
// {"cause":"not_utf8","encoding":…}, "UTF-16" for a UTF-16 byte-order mark or
// a NUL at every other byte (UTF-16 without its mark, which Latin letters alone
// would let pass as UTF-8) and "Latin-1" for any other bytes. An id that names
// no project reads like a missing file. A named pipe, a socket or a device
// there is refused at once, also one put there after a look (the open never
// waits and judges what it opened): "Failed to read file: {file_path} is a
// named pipe, not a regular file" (infra/special_file.hpp), of kind InvalidInput.
KindedResult<DocumentText> read_document(std::string_view project_id, std::string_view file_path);

// The encoding a read_document failure found the document in, by its
// not_utf8 record; none for any other failure.
std::optional<std::string> not_utf8_encoding(const Rejection& failure);
bool is_not_utf8(const Rejection& failure);

// read_document's text with a fresh node id.
KindedResult<FileContentResponse> get_file_content(std::string_view project_id,
                                                   std::string_view file_path);

// The file a write of the document goes to: the guard's path, or, for a
// document that is a link, the link's target, written through as an in-place
// write would be (the guard keeps the target inside the project and out of its
// private store). Errors: the guard's refusal, a project that is not there, or
// a named pipe, a socket or a device there, refused unopened: "Failed to write
// file: {file_path} is a named pipe, not a regular file", of kind InvalidInput.
// Both writes below refuse through it before anything is read or written.
KindedResult<std::filesystem::path> write_target(std::string_view project_id,
                                                 std::string_view file_path);

// Writes the text alone (missing folders created); the sidecar is not touched.
// The text it is given becomes the answer's content.
KindedResult<FileContentResponse> update_file_content(std::string_view project_id,
                                                      std::string_view file_path,
                                                      std::string content);

// Writes the sidecar (with the markdown's digest recorded) and the markdown:
// both are staged first and replaced only when both could be written, so a
// failure to write either leaves both as they were. A json_content that would
// read back as no sidecar (blank, a leading byte-order mark, not JSON) is
// refused with "Invalid JSON content: {reason}" and neither file is written. With
// RecordWords::Yes the words gained over the previous text are recorded (a
// failure is logged, the save stands); `activity`, when given, marks the
// project active. The caller has the text, so nothing of it is answered.
KindedResult<void> save_markdown_and_sidecar(std::string_view project_id,
                                             std::string_view file_path,
                                             std::string_view json_content,
                                             std::string_view markdown_content,
                                             DirtyTimestamps* activity, RecordWords record_words,
                                             const Clock& clock = system_clock());

// The editor's save: save_markdown_and_sidecar with words recorded. It keeps
// the texts it is given: the markdown becomes the answer's content and the
// JSON goes when the save returns, so a large document is not held twice.
KindedResult<FileContentResponse> save_file_with_dual_format(
    std::string_view project_id, std::string_view file_path, std::string json_content,
    std::string markdown_content, DirtyTimestamps& activity, const Clock& clock = system_clock());

// Deletes the document's sidecar; none there is success. The file path is not
// guarded: the sidecar's name is a hash inside the content folder.
TextResult<void> delete_file_json(std::string_view project_id, std::string_view file_path);

}  // namespace tolvane::project::files
