#pragma once
// A conversation's summary text, one file per conversation in the project's
// .studio/chat_summaries folder, named by the conversation id and ".txt".
//
// Only an id that is one plain name (not empty, not "." or "..", without "/",
// "\" or NUL) names a file, and only inside a project id that names a project,
// so an id from the interface can never reach outside that folder; any other
// id has no summary.
//
// Errors: none reach the caller. Every file-system failure is swallowed; a
// summary that cannot be read is absent. Threads: any; blocking file I/O.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::chat::summaries {

// The whole text as written, untrimmed; absent when the file is missing,
// unreadable, not UTF-8, or holds only white space.
std::optional<std::string> read_summary(std::string_view project_id,
                                        std::string_view conversation_id);

// Creates the folder when missing and replaces the file's text.
void write_summary(std::string_view project_id, std::string_view conversation_id,
                   std::string_view summary);

// Removes the file; a missing one is no failure.
void delete_summary(std::string_view project_id, std::string_view conversation_id);

}  // namespace tolvane::chat::summaries
