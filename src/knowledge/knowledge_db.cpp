#include "knowledge/knowledge_db.hpp"

#include <filesystem>
#include <system_error>

#include "infra/ascii.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/keyed_locks.hpp"
#include "infra/paths.hpp"

namespace tolvane::knowledge {
namespace {

// The busy timeout goes first: a connection opened while another one writes
// would otherwise fail at once on the journal pragma, before it waits at all.
// Every search reads all the vectors: mapped, they are not copied page by page
// through a cache that starts empty with each connection.
constexpr std::string_view PRAGMAS =
    "PRAGMA busy_timeout=5000; PRAGMA journal_mode=WAL; PRAGMA mmap_size=1073741824;";

// The vector table stores its vectors in chunks allocated whole, 10 KiB a
// vector: at the extension's default of 1,024 a chunk, the first vector of a
// project costs 10 MiB of disk (twice, with the journal). Eight a chunk, the
// smallest it allows, keeps a small index small; a search of 10,000 vectors
// took no longer. A table made before keeps its chunks.
constexpr std::string_view SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS doc_chunks (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source_type TEXT NOT NULL,
    source_id TEXT NOT NULL,
    chunk_index INTEGER NOT NULL,
    content TEXT NOT NULL,
    heading_context TEXT,
    char_offset INTEGER NOT NULL DEFAULT 0,
    content_hash TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE(source_type, source_id, chunk_index)
);
CREATE INDEX IF NOT EXISTS idx_chunks_source
    ON doc_chunks(source_type, source_id);
CREATE INDEX IF NOT EXISTS idx_chunks_source_type
    ON doc_chunks(source_type);
CREATE VIRTUAL TABLE IF NOT EXISTS doc_chunks_vec USING vec0(
    embedding float[2560],
    chunk_size=8
);
CREATE TABLE IF NOT EXISTS index_metadata (
    source_type TEXT NOT NULL,
    source_id TEXT NOT NULL,
    last_indexed_at TEXT NOT NULL,
    content_hash TEXT NOT NULL,
    chunk_count INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (source_type, source_id)
);
)sql";

// Two connections switching a new file to write-ahead logging at once both
// read it first, and SQLite answers the second "database is locked" at once
// rather than wait where waiting could deadlock. One set-up at a time per
// file, then; the connections themselves stay one per operation.
KeyedLocks& setup_locks() {
    static KeyedLocks locks;
    return locks;
}

// A read-only SQLite URI of the file; the characters a URI gives meaning to
// are escaped, so they stay part of the path.
std::string read_only_uri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            uri += '%';
            uri += hex_digit(static_cast<unsigned char>(c) >> 4, HexCase::Upper);
            uri += hex_digit(static_cast<unsigned char>(c) & 0x0F, HexCase::Upper);
        } else {
            uri += c;
        }
    }
    return uri + "?mode=ro";
}

KindedResult<void> check_project_id(std::string_view project_id) {
    if (paths::is_valid_project_id(project_id)) return {};
    return std::unexpected("Invalid project id '" + std::string(project_id) + "'");
}

}  // namespace

KindedResult<sqlite::Connection> open_knowledge_db(std::string_view project_id) {
    TRY(check_project_id(project_id));
    const std::filesystem::path path = paths::knowledge_db_path(project_id);
    // A folder that cannot be made shows up as the open's own failure.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    const KeyedLocks::Held setting_up = setup_locks().lock(path.string());
    sqlite::Connection db = TRY(in_sqlite_words(sqlite::Connection::open(path)));
    TRY(in_sqlite_words(db.exec(PRAGMAS)));
    TRY(in_sqlite_words(db.exec(SCHEMA)));
    return db;
}

KindedResult<sqlite::Connection> open_knowledge_db_read_only(std::string_view project_id) {
    TRY(check_project_id(project_id));
    return in_sqlite_words(
        sqlite::Connection::open(read_only_uri(paths::knowledge_db_path(project_id))));
}

std::string content_hash(std::string_view text) {
    return crypto::lower_hex(crypto::digest_bytes(crypto::sha256(text)));
}

}  // namespace tolvane::knowledge
