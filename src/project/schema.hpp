#pragma once
// The project database's schema as data: the ordered script of every
// subsystem's tables, indexes, added columns and the one data migration. The
// schema pass (project_db.hpp) walks it in order on every opening.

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

// The 119 steps: 27 tables, 24 indexes, 67 added columns, one migration.
std::span<const SchemaStep> schema_script();

}  // namespace tolvane::project
