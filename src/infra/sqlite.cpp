#include "infra/sqlite.hpp"

#include <sqlite3.h>

#include <cerrno>

#include "infra/sqlite_shm_blocks.hpp"

namespace tolvane::sqlite {

namespace {

SqliteError error_of(sqlite3* db, int rc) {
    if (!db) return {.code = rc, .message = sqlite3_errstr(rc)};
    return {.code = sqlite3_extended_errcode(db),
            .message = sqlite3_errmsg(db),
            .system_errno = sqlite3_system_errno(db)};
}

// Where a connection keeps the index of a WAL database: in the "-shm" file
// that all connections share, or, with exclusive locking set before the first
// access, in its own memory (SQLite then never touches that file).
enum class WalIndex { Shared, Private };

bool last_failure_was_out_of_space(sqlite3* db) {
    const int code = sqlite3_system_errno(db);
    return code == ENOSPC || code == EDQUOT;
}

// SQLite's count of the memory it holds takes one lock of the whole process
// for every allocation. A few hundred connections opening at once (an agent's
// burst of calls) queued on it for over a second each while they read their
// schema; nothing here reads that count. It can only be set before the library
// starts, which the first connection does. The shared-memory index gets its
// blocks before it is mapped, so that a full disk fails a statement instead
// of ending the process.
void configure_library_once() {
    static const bool configured = [] {
        (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        allocate_shared_mappings_ahead();
        return true;
    }();
    (void)configured;
}

}  // namespace

void ConnectionDeleter::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void StatementDeleter::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqlResult<Connection> Connection::open(const std::filesystem::path& path) {
    configure_library_once();
    auto open_with = [&path](WalIndex wal_index) -> SqlResult<Connection> {
        sqlite3* raw = nullptr;
        const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
        Connection connection(raw);
        if (rc != SQLITE_OK) return std::unexpected(error_of(raw, rc));
        sqlite3_extended_result_codes(raw, 1);
        if (wal_index == WalIndex::Private) {
            if (auto set = connection.exec("PRAGMA locking_mode = EXCLUSIVE"); !set) {
                return std::unexpected(set.error());
            }
        }
        return connection;
    };
    auto shared = open_with(WalIndex::Shared);
    if (!shared) return shared;
    // Reads the header as the caller's first statement would, mapping the
    // index of a WAL database. Any failure but a full disk's is left for that
    // statement to meet under the caller's own settings (a busy timeout, say).
    if (shared->exec("PRAGMA schema_version") || !last_failure_was_out_of_space(shared->handle())) {
        return shared;
    }
    // Closed first: it holds a lock on the index file.
    { const Connection failed = std::move(*shared); }
    return open_with(WalIndex::Private);
}

SqlResult<void> Connection::exec(std::string_view sql) {
    const std::string text(sql);
    const int rc = sqlite3_exec(m_db.get(), text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(error_of(m_db.get(), rc));
    return {};
}

SqlResult<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::unexpected(error_of(m_db.get(), rc));
    }
    return Statement(m_db.get(), raw);
}

std::int64_t Connection::changes() const {
    return sqlite3_changes64(m_db.get());
}
std::int64_t Connection::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(m_db.get());
}
SqliteError Connection::last_error() const {
    return error_of(m_db.get(), SQLITE_ERROR);
}

SqlResult<Transaction> Transaction::begin_immediate(Connection& db) {
    const bool nested = sqlite3_get_autocommit(db.handle()) == 0;
    if (auto begun = db.exec(nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE"); !begun)
        return std::unexpected(begun.error());
    return Transaction(db, nested);
}

Transaction::~Transaction() {
    if (!m_db) return;
    if (m_nested) {
        (void)m_db->exec("ROLLBACK TO nested; RELEASE nested");
    } else {
        (void)m_db->exec("ROLLBACK");
    }
}

SqlResult<void> Transaction::commit() {
    auto committed = m_db->exec(m_nested ? "RELEASE nested" : "COMMIT");
    if (committed) m_db = nullptr;
    return committed;
}

SqliteError Statement::error() const {
    return error_of(m_db, SQLITE_ERROR);
}

#define TOLVANE_SQLITE_CHECK(call)                                \
    do {                                                          \
        if ((call) != SQLITE_OK) return std::unexpected(error()); \
    } while (false)

SqlResult<void> Statement::bind(int index, std::nullptr_t) {
    TOLVANE_SQLITE_CHECK(sqlite3_bind_null(m_stmt.get(), index));
    return {};
}

SqlResult<void> Statement::bind(int index, std::int64_t value) {
    TOLVANE_SQLITE_CHECK(sqlite3_bind_int64(m_stmt.get(), index, value));
    return {};
}

SqlResult<void> Statement::bind(int index, double value) {
    TOLVANE_SQLITE_CHECK(sqlite3_bind_double(m_stmt.get(), index, value));
    return {};
}

SqlResult<void> Statement::bind(int index, std::string_view text) {
    TOLVANE_SQLITE_CHECK(sqlite3_bind_text64(m_stmt.get(), index, text.data(), text.size(),
                                             SQLITE_TRANSIENT, SQLITE_UTF8));
    return {};
}

SqlResult<void> Statement::bind_blob(int index, const void* data, std::size_t size) {
    TOLVANE_SQLITE_CHECK(sqlite3_bind_blob64(m_stmt.get(), index, data, size, SQLITE_TRANSIENT));
    return {};
}

#undef TOLVANE_SQLITE_CHECK

SqlResult<Step> Statement::step() {
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    return std::unexpected(error());
}

SqlResult<void> Statement::run() {
    auto stepped = step();
    if (!stepped) return std::unexpected(stepped.error());
    return {};
}

SqlResult<void> Statement::reset() {
    if (sqlite3_reset(m_stmt.get()) != SQLITE_OK) return std::unexpected(error());
    sqlite3_clear_bindings(m_stmt.get());
    return {};
}

int Statement::column_count() const {
    return sqlite3_column_count(m_stmt.get());
}

ColumnType Statement::column_type(int column) const {
    switch (sqlite3_column_type(m_stmt.get(), column)) {
        case SQLITE_INTEGER:
            return ColumnType::Integer;
        case SQLITE_FLOAT:
            return ColumnType::Float;
        case SQLITE_TEXT:
            return ColumnType::Text;
        case SQLITE_BLOB:
            return ColumnType::Blob;
        default:
            return ColumnType::Null;
    }
}

bool Statement::is_null(int column) const {
    return sqlite3_column_type(m_stmt.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::column_int64(int column) const {
    return sqlite3_column_int64(m_stmt.get(), column);
}

double Statement::column_double(int column) const {
    return sqlite3_column_double(m_stmt.get(), column);
}

std::string Statement::column_text(int column) const {
    const auto* text = sqlite3_column_text(m_stmt.get(), column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(m_stmt.get(), column))};
}

std::optional<std::string> Statement::column_optional_text(int column) const {
    if (is_null(column)) return std::nullopt;
    return column_text(column);
}

std::optional<std::int64_t> Statement::column_optional_int64(int column) const {
    if (is_null(column)) return std::nullopt;
    return column_int64(column);
}

std::optional<double> Statement::column_optional_double(int column) const {
    if (is_null(column)) return std::nullopt;
    return column_double(column);
}

std::vector<unsigned char> Statement::column_blob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt.get(), column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt.get(), column));
    if (!data) return {};
    return {data, data + size};
}

}  // namespace tolvane::sqlite
