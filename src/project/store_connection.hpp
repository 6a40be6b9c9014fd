#pragma once
// A connection to the project database on which one store's tables are up to
// date: the only way to make one is to open the database with that store's
// script, so that an operation taking it never meets a database that lacks
// the store's tables. Each script makes a type of its own.
// Safe from any thread; a connection belongs to the thread that opened it.

#include <span>
#include <string_view>
#include <utility>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/schema.hpp"

namespace tolvane::project {

template <std::span<const SchemaStep> (*StoreScript)()>
class StoreConnection : public sqlite::Connection {
public:
    // Opens as open_project_db does, with the store's tables brought up to
    // date after the project's own.
    // Errors: those of open_project_db.
    static Result<StoreConnection> open(std::string_view project_id) {
        return StoreConnection(TRY(open_project_db(project_id, StoreScript())));
    }

private:
    explicit StoreConnection(sqlite::Connection connection)
        : sqlite::Connection(std::move(connection)) {}
};

}  // namespace tolvane::project
