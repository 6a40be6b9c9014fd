#include "project/project_db.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "infra/paths.hpp"
#include "project/existing_project.hpp"
#include "project/schema.hpp"

namespace tolvane::project {

namespace fs = std::filesystem;

namespace {

using NameSet = std::unordered_set<std::string>;

// SQLite compares identifiers without regard to ASCII case.
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The tables, their columns and the indexes the database holds right now.
struct LiveSchema {
    std::unordered_map<std::string, NameSet> tables;
    NameSet indexes;
};

sqlite::SqlResult<LiveSchema> read_live_schema(sqlite::Connection& db) {
    auto statement =
        TRY(db.prepare("SELECT m.type, m.name, p.name FROM sqlite_master AS m "
                       "LEFT JOIN pragma_table_info(m.name) AS p ON m.type = 'table' "
                       "WHERE m.type IN ('table', 'index')"));
    LiveSchema schema;
    while (TRY(statement.step()) == sqlite::Step::Row) {
        const std::string name = folded(statement.column_text(1));
        if (statement.column_text(0) == "index") {
            schema.indexes.insert(name);
            continue;
        }
        NameSet& columns = schema.tables[name];
        if (auto column = statement.column_optional_text(2)) columns.insert(folded(*column));
    }
    return schema;
}

sqlite::SqlResult<NameSet> read_columns(sqlite::Connection& db, std::string_view table) {
    auto statement = TRY(db.prepare("SELECT name FROM pragma_table_info(?1)"));
    TRY(statement.bind(1, table));
    NameSet columns;
    while (TRY(statement.step()) == sqlite::Step::Row)
        columns.insert(folded(statement.column_text(0)));
    return columns;
}

// A concurrent pass may have added the column since the schema was read.
// SQLite tells this case only in its words: the code is the plain SQLITE_ERROR.
bool is_duplicate_column(const SqliteError& error) {
    return error.message.starts_with("duplicate column name");
}

// Runs the migration when it has rows to rewrite. Its failures, the probe's
// included, are ignored: old rows simply keep their values.
void migrate_if_pending(sqlite::Connection& db, const SchemaStep& step) {
    auto probe = db.prepare(step.pending_probe);
    if (!probe) return;
    auto found = probe->step();
    if (found && *found == sqlite::Step::Row) (void)db.exec(step.sql);
}

// Every row of sqlite_master in order. Its text fixes every table's columns
// and every index, so two databases with the same catalogue need the same steps.
sqlite::SqlResult<std::string> read_catalogue(sqlite::Connection& db) {
    auto statement = TRY(db.prepare(
        "SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master ORDER BY rowid"));
    std::string catalogue;
    while (TRY(statement.step()) == sqlite::Step::Row) {
        for (int column = 0; column < 4; ++column) {
            catalogue += statement.column_text(column);
            catalogue += '\0';
        }
    }
    return catalogue;
}

// The scripts one opening walks, in order: the project's own, then the
// store's that opens the connection, if any.
class Scripts {
public:
    explicit Scripts(std::span<const SchemaStep> store_script) : m_store(store_script) {}

    std::array<std::span<const SchemaStep>, 2> all() const { return {schema_script(), m_store}; }
    // The completeness of a catalogue holds for these scripts only.
    std::string key_of(std::string catalogue) const {
        return fmt::format("{}{}", std::move(catalogue), static_cast<const void*>(m_store.data()));
    }

private:
    std::span<const SchemaStep> m_store;
};

// Catalogues in which a pass of this process found nothing left to create or
// add, each keyed with its scripts. Few ever exist (a new database's, and one
// per upgraded layout and store).
class CurrentCatalogues {
public:
    bool contains(const std::string& catalogue) {
        const std::lock_guard lock(m_mutex);
        return m_catalogues.contains(catalogue);
    }
    void insert(std::string catalogue) {
        const std::lock_guard lock(m_mutex);
        m_catalogues.insert(std::move(catalogue));
    }

private:
    std::mutex m_mutex;
    NameSet m_catalogues;
};

CurrentCatalogues& current_catalogues() {
    static CurrentCatalogues catalogues;
    return catalogues;
}

// What one opening sees, read in one snapshot: the catalogue and, unless a
// pass has found that catalogue complete already, the tables and indexes.
struct Snapshot {
    std::string catalogue;  // keyed with the scripts
    std::optional<LiveSchema> live;
};

sqlite::SqlResult<Snapshot> read_snapshot(sqlite::Connection& db, const Scripts& scripts) {
    TRY(db.exec("BEGIN"));
    auto snapshot = [&]() -> sqlite::SqlResult<Snapshot> {
        Snapshot read{scripts.key_of(TRY(read_catalogue(db))), std::nullopt};
        if (!current_catalogues().contains(read.catalogue)) read.live = TRY(read_live_schema(db));
        return read;
    }();
    // Nothing was written, so ending the transaction either way loses nothing.
    auto ended = db.exec("COMMIT");
    if (!snapshot) return snapshot;
    TRY(ended);
    return snapshot;
}

bool holds_none_of_its_tables(std::span<const SchemaStep> script, const LiveSchema& live) {
    return std::ranges::none_of(script, [&](const SchemaStep& step) {
        return step.kind == SchemaStepKind::CreateTable && live.tables.contains(folded(step.table));
    });
}

// Walks a script against what the database holds and runs only the steps
// that would change something. Returns whether any schema step ran.
Result<bool> walk_script(sqlite::Connection& db, std::span<const SchemaStep> script,
                         LiveSchema& live) {
    bool changed = false;
    for (const SchemaStep& step : script) {
        switch (step.kind) {
            case SchemaStepKind::CreateTable: {
                const std::string table = folded(step.table);
                if (live.tables.contains(table)) break;
                TRY(db.exec(step.sql));
                live.tables[table] = TRY(read_columns(db, step.table));
                changed = true;
                break;
            }
            case SchemaStepKind::CreateIndex: {
                std::string index = folded(step.name);
                if (live.indexes.contains(index)) break;
                TRY(db.exec(step.sql));
                live.indexes.insert(std::move(index));
                changed = true;
                break;
            }
            case SchemaStepKind::AddColumn: {
                // A table that is missing here (a view of that name, say) lets
                // the statement run and report its own error.
                NameSet& columns = live.tables[folded(step.table)];
                std::string column = folded(step.name);
                if (columns.contains(column)) break;
                if (auto added = db.exec(step.sql); !added && !is_duplicate_column(added.error())) {
                    return std::unexpected(AppError(added.error()));
                }
                columns.insert(std::move(column));
                changed = true;
                break;
            }
            case SchemaStepKind::Migration:
                migrate_if_pending(db, step);
                break;
        }
    }
    return changed;
}

// A script none of whose tables exist yet takes them all in one transaction:
// dozens of separate commits would cost a quarter of a second of fsyncs, and
// before its first table there is nothing a rollback could take away.
Result<bool> bring_script_up_to_date(sqlite::Connection& db, std::span<const SchemaStep> script,
                                     LiveSchema& live) {
    std::optional<sqlite::Transaction> creation;
    if (!script.empty() && holds_none_of_its_tables(script, live))
        creation.emplace(TRY(sqlite::Transaction::begin_immediate(db)));
    const bool changed = TRY(walk_script(db, script, live));
    if (creation) TRY(creation->commit());
    return changed;
}

// Runs on every opening, so an up-to-date database must cost little: its
// catalogue is read (which the caller's statements need loaded anyway) and,
// when a pass has already found that very catalogue complete for the same
// scripts, only the data migrations are checked. Any other catalogue, a
// database changed by other means included, gets the full walk; a walk that
// finds nothing to do records its catalogue as complete.
Result<void> bring_schema_up_to_date(sqlite::Connection& db, const Scripts& scripts) {
    Snapshot snapshot = TRY(read_snapshot(db, scripts));
    if (!snapshot.live) {
        for (std::span<const SchemaStep> script : scripts.all()) {
            for (const SchemaStep& step : script) {
                if (step.kind == SchemaStepKind::Migration) migrate_if_pending(db, step);
            }
        }
        return {};
    }
    bool changed = false;
    for (std::span<const SchemaStep> script : scripts.all()) {
        if (TRY(bring_script_up_to_date(db, script, *snapshot.live))) changed = true;
    }
    if (!changed) current_catalogues().insert(std::move(snapshot.catalogue));
    return {};
}

const SchemaStep& step_named(SchemaStepKind kind, std::string_view name) {
    for (const SchemaStep& step : schema_script()) {
        const std::string_view key = kind == SchemaStepKind::CreateTable ? step.table : step.name;
        if (step.kind == kind && key == name) return step;
    }
    std::abort();  // only ever asked for steps the script holds
}

// Makes .studio when missing, never the project folder itself.
Result<sqlite::Connection> make_project_db(std::string_view project_id) {
    const fs::path path = paths::project_db_path(project_id);
    std::error_code error;
    fs::create_directory(path.parent_path(), error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    auto db = TRY(sqlite::Connection::open(path));
    // The database is in write-ahead mode from its making: switching later
    // takes it whole, which a connection of another opening or of the sidecar
    // reading at that moment makes fail.
    TRY(db.exec("PRAGMA busy_timeout = 5000; PRAGMA journal_mode = WAL"));
    TRY(bring_schema_up_to_date(db, Scripts({})));
    return db;
}

}  // namespace

Result<void> init_project_db(std::string_view project_id) {
    TRY(existing_project_dir(project_id));
    TRY(make_project_db(project_id));
    return {};
}

Result<sqlite::Connection> create_project_db(std::string_view project_id) {
    if (!paths::is_valid_project_id(project_id)) {
        return std::unexpected(
            AppError::not_found(fmt::format("Project '{}' not found", project_id)));
    }
    return make_project_db(project_id);
}

Result<sqlite::Connection> open_project_db(std::string_view project_id) {
    return open_project_db(project_id, {});
}

Result<sqlite::Connection> open_project_db(std::string_view project_id,
                                           std::span<const SchemaStep> store_script) {
    const auto missing = [&] {
        return std::unexpected(AppError::no_project_database(
            fmt::format("Project database not found for '{}'", project_id)));
    };
    if (!existing_project_dir(project_id)) return missing();
    const fs::path path = paths::project_db_path(project_id);
    std::error_code error;
    (void)fs::status(path, error);
    if (error) return missing();

    // The schema pass runs before any pragma, so it never sees foreign keys on.
    auto db = TRY(sqlite::Connection::open(path));
    // Concurrent openings must wait for each other's schema work, not fail.
    TRY(db.exec("PRAGMA busy_timeout = 5000"));
    TRY(bring_schema_up_to_date(db, Scripts(store_script)));
    TRY(db.exec("PRAGMA journal_mode = WAL; PRAGMA busy_timeout = 5000;"));
    TRY(db.exec("PRAGMA foreign_keys = ON"));
    return db;
}

Result<void> ensure_writing_sessions_table(sqlite::Connection& db) {
    TRY(db.exec(step_named(SchemaStepKind::CreateTable, "writing_sessions").sql));
    TRY(db.exec(step_named(SchemaStepKind::CreateIndex, "idx_writing_sessions_date").sql));
    return {};
}

}  // namespace tolvane::project
