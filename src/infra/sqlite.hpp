#pragma once
// The one thin wrapper over the SQLite C API. Connections and statements are
// RAII handles; every fallible call returns std::expected<_, SqliteError>,
// which TRY converts into AppError::database. A connection is used by one
// thread at a time and is never cached; values are always bound, never
// formatted into SQL.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/sqlite_error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane::sqlite {

template <class T>
using SqlResult = std::expected<T, SqliteError>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const;
};
struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
};

class Statement;

class Connection {
public:
    // Opens read-write, creating the file when missing, URI names accepted,
    // without SQLite's per-connection mutex, extended result codes on.
    // Reading never needs free space: the first connection to a WAL database
    // must grow the shared-memory index beside it (the "-shm" file) and have
    // blocks on the disk for all of it (sqlite_shm_blocks.hpp) before it reads
    // anything, which a full disk refuses, so such a connection keeps its
    // index in its own memory instead and holds the database to itself until
    // it closes (other connections wait for it); its writes fail as any write
    // to a full disk does.
    static SqlResult<Connection> open(const std::filesystem::path& path);

    // Runs one or more statements without parameters.
    SqlResult<void> exec(std::string_view sql);
    SqlResult<Statement> prepare(std::string_view sql);
    // Prepares, binds the values in order and runs a statement that returns no rows.
    template <class... Values>
    SqlResult<void> execute(std::string_view sql, const Values&... values);

    std::int64_t changes() const;
    std::int64_t last_insert_rowid() const;
    SqliteError last_error() const;
    sqlite3* handle() const { return m_db.get(); }

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    std::unique_ptr<sqlite3, ConnectionDeleter> m_db;
};

// Runs `BEGIN IMMEDIATE` now and `ROLLBACK` on destruction unless committed.
// Begun on a connection already inside a transaction, it is a savepoint of
// that one: its commit keeps its writes for the outer transaction to commit or
// roll back, and its rollback takes back only what was written since it began.
class Transaction {
public:
    static SqlResult<Transaction> begin_immediate(Connection& db);
    Transaction(Transaction&& other) noexcept
        : m_db(std::exchange(other.m_db, nullptr)), m_nested(other.m_nested) {}
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    SqlResult<void> commit();

private:
    Transaction(Connection& db, bool nested) : m_db(&db), m_nested(nested) {}
    Connection* m_db;
    bool m_nested;
};

enum class Step { Row, Done };

// SQLite's storage class of a value in a result row.
enum class ColumnType { Integer, Float, Text, Blob, Null };

class Statement {
public:
    SqlResult<void> bind(int index, std::nullptr_t);
    SqlResult<void> bind(int index, std::int64_t value);
    SqlResult<void> bind(int index, int value) { return bind(index, std::int64_t{value}); }
    SqlResult<void> bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
    SqlResult<void> bind(int index, double value);
    SqlResult<void> bind(int index, std::string_view text);
    SqlResult<void> bind(int index, const std::string& text) {
        return bind(index, std::string_view(text));
    }
    SqlResult<void> bind(int index, const char* text) {
        return bind(index, std::string_view(text));
    }
    SqlResult<void> bind_blob(int index, const void* data, std::size_t size);
    template <class T>
    SqlResult<void> bind(int index, const std::optional<T>& value) {
        if (!value) return bind(index, nullptr);
        return bind(index, *value);
    }
    // Binds each value at 1, 2, ... in order.
    template <class... Values>
    SqlResult<void> bind_all(const Values&... values) {
        int index = 0;
        SqlResult<void> result;
        ((result = result ? bind(++index, values) : result), ...);
        return result;
    }

    SqlResult<Step> step();
    // Steps once and expects no row.
    SqlResult<void> run();
    SqlResult<void> reset();

    int column_count() const;
    ColumnType column_type(int column) const;
    bool is_null(int column) const;
    std::int64_t column_int64(int column) const;
    double column_double(int column) const;
    std::string column_text(int column) const;
    std::optional<std::string> column_optional_text(int column) const;
    std::optional<std::int64_t> column_optional_int64(int column) const;
    std::optional<double> column_optional_double(int column) const;
    std::vector<unsigned char> column_blob(int column) const;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    SqliteError error() const;

    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, StatementDeleter> m_stmt;
};

template <class... Values>
SqlResult<void> Connection::execute(std::string_view sql, const Values&... values) {
    auto statement = prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = statement->bind_all(values...); !bound) return bound;
    return statement->run();
}

}  // namespace tolvane::sqlite
