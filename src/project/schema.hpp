#pragma once
// A schema as data: an ordered script of tables, indexes, added columns and
// data migrations that the schema pass (project_db.hpp) walks on every
// opening. The project database's own script holds the tables of the
// project's files, settings and writing statistics; a store that keeps tables
// of its own in the database gives its script at opening
// (store_connection.hpp).

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace tolvane::project {

enum class SchemaStepKind {
    CreateTable,  // must succeed
    CreateIndex,  // must succeed
    AddColumn,    // for databases that predate the column; an existing column is fine
    Migration,    // rewrites old rows; its failure is ignored
};

struct SchemaStep {
    SchemaStepKind kind;
    std::string_view table;  // the table created, indexed, altered or migrated
    // The index name (CreateIndex), the column name (AddColumn), else empty.
    std::string_view name;
    std::string_view sql;
    // Migration only: a query that returns a row when the migration has rows to rewrite.
    std::string_view pending_probe = {};
};

constexpr SchemaStep create_table(std::string_view name, std::string_view sql) {
    return {SchemaStepKind::CreateTable, name, {}, sql};
}
constexpr SchemaStep create_index(std::string_view on_table, std::string_view name,
                                  std::string_view sql) {
    return {SchemaStepKind::CreateIndex, on_table, name, sql};
}
constexpr SchemaStep add_column(std::string_view on_table, std::string_view name,
                                std::string_view sql) {
    return {SchemaStepKind::AddColumn, on_table, name, sql};
}
// `probe` returns a row when old rows are waiting for `sql`.
constexpr SchemaStep migrate_rows(std::string_view of_table, std::string_view sql,
                                  std::string_view probe) {
    return {SchemaStepKind::Migration, of_table, {}, sql, probe};
}

// How many steps of a script are of `kind`: for a script's checks of itself.
constexpr std::size_t steps_of(std::span<const SchemaStep> script, SchemaStepKind kind) {
    return static_cast<std::size_t>(std::ranges::count_if(
        script, [kind](const SchemaStep& step) { return step.kind == kind; }));
}

// The project's own 23 steps: 8 tables, 5 indexes, 10 added columns.
std::span<const SchemaStep> schema_script();

}  // namespace tolvane::project
