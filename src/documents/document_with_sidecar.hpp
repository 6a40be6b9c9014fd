#pragma once
// A document read together with its editor sidecar, the one the editor opens:
// the sidecar that describes the document's text as it is now
// (current_sidecar.hpp), so that an edit another program made to the
// markdown is what the editor shows and its next save keeps.
//
// Errors: "Failed to read file: {}" when the document is missing (with
// Rejection::NO_SUCH_FILE_RECORD), unreadable or not UTF-8 (the sidecar is
// not looked at then); the path guard's refusals unchanged. Synchronous, on
// the caller's thread.

#include <string_view>

#include "infra/result.hpp"
#include "project/file_contents.hpp"

namespace tolvane::project::tiptap {

// The text and the current sidecar, without the record of the text it was
// saved with (the JSON as the editor saved it); no sidecar (none stored, an unreadable,
// blank or unparseable one, or a stale one of a document that is no
// markdown) answers json_content null and has_json false.
KindedResult<files::FileContentWithJsonResponse> get_file_content_with_json(
    std::string_view project_id, std::string_view file_path);

}  // namespace tolvane::project::tiptap
