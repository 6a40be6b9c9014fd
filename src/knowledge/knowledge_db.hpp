#pragma once
// The project's knowledge database, `knowledge.db` in its `.studio` folder:
// the chunks of its documents and chat exchanges (`doc_chunks`), one vector
// of 2560 floats per chunk in the sqlite-vec table `doc_chunks_vec` under the
// same rowid, and one bookkeeping row per indexed source (`index_metadata`)
// with the hash of the text that was indexed.
//
// No connection stays open between operations: each one opens its own and
// drops it when done. Concurrent writers are serialised by SQLite (write-ahead
// journal, 5000 ms busy timeout). The vector extension must be registered
// before the first open (the set-up hook does it).
//
// Errors: a project id that is not one plain path component is refused with
// "Invalid project id '{id}'" before any path is built; otherwise SQLite's own
// message. Neither has a kind; SQLite's carries the cause of its result code
// and, when that says the database or disk is full,
// Rejection::FULL_DISK_RECORD. Threads: any; a connection stays on the thread
// that uses it.

#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::knowledge {

inline constexpr std::string_view FILE_SOURCE = "file";
inline constexpr std::string_view CHAT_SOURCE = "chat";
inline constexpr std::string_view RESEARCH_SOURCE = "research";

// Creates the folder and the database when missing, sets the journal and the
// busy timeout, and creates the schema (a no-op on an existing database).
// Within this process one opening of a file at a time runs that set-up.
KindedResult<sqlite::Connection> open_knowledge_db(std::string_view project_id);

// Opens the database as it is, read-only, for a reader that must leave the
// disk alone: a missing file is SQLite's failure to open it, and neither the
// file, its folder nor the schema is ever created; no pragma is set.
KindedResult<sqlite::Connection> open_knowledge_db_read_only(std::string_view project_id);

// Lower-case hexadecimal SHA-256 of the text's bytes, 64 characters.
std::string content_hash(std::string_view text);

// A database failure as the commands answer it: SQLite's own words with the
// cause and record their result code gives (Rejection::sqlite_words).
template <class T>
KindedResult<T> in_sqlite_words(sqlite::SqlResult<T> result) {
    if (!result) return std::unexpected(Rejection::sqlite_words(result.error()));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

// A failure as work that answers in text shows it: its message alone (SQLite's
// own words, or the opening's text), without a cause.
template <class T, class Failure>
TextResult<T> as_text(std::expected<T, Failure> result) {
    if (!result) return std::unexpected(std::move(result.error().message));
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*result);
    }
}

}  // namespace tolvane::knowledge
