#pragma once
// The project's style bible in its database: at most one row per project,
// the JSON of the record and the time of the last save, in a table this store
// keeps (its create statement runs with every opening of the store's own).
//
// Errors: opening the database fails as project::open_project_db does;
// DatabaseError on a database failure.
// Threads: any; each call, and each update, has a connection of its own.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

// None without a row. A stored text that no longer reads is logged (target
// "promptkit") and counts as none.
Result<std::optional<StyleBible>> load_style_bible(std::string_view project_id);

// Inserts the row or replaces its JSON and time; the last writer wins.
Result<void> save_style_bible(std::string_view project_id, const StyleBible& style,
                              const Clock& clock = system_clock());

// A read and a write of the bible in one transaction, begun with the write
// lock, so that an update racing another changes the bible the other stored,
// never an older copy of it. Nothing is kept unless it is committed.
class StyleBibleUpdate {
public:
    static Result<StyleBibleUpdate> begin(std::string_view project_id);

    // As load_style_bible, inside the transaction.
    Result<std::optional<StyleBible>> current();
    // As save_style_bible, inside the transaction.
    Result<void> store(const StyleBible& style, const Clock& clock = system_clock());
    Result<void> commit();

private:
    StyleBibleUpdate(std::string_view project_id, std::unique_ptr<sqlite::Connection> db,
                     sqlite::Transaction transaction)
        : m_project_id(project_id), m_db(std::move(db)), m_transaction(std::move(transaction)) {}

    std::string m_project_id;
    std::unique_ptr<sqlite::Connection> m_db;
    sqlite::Transaction m_transaction;  // on *m_db, which it never outlives
};

}  // namespace tolvane::promptkit
