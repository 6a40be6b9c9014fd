/*
 * Reads and upserts a project's style bible as JSON text. The free functions open a connection for
 * one call, while StyleBibleUpdate keeps one connection and transaction from begin through current
 * and store to commit. Both ways go through read_bible and write_bible, so they treat rows and
 * unreadable text alike.
 */
#include "promptkit/style_bible_store.hpp"

#include <array>
#include <string>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "project/project_db.hpp"
#include "project/schema.hpp"

namespace tolvane::promptkit {

namespace {

// IF NOT EXISTS lets the statement run again on a database that already has the table. The primary
// key is what the ON CONFLICT clause in write_bible depends on.
constexpr std::array SCRIPT = {
    project::create_table("promptkit_style_bible",
                          R"sql(CREATE TABLE IF NOT EXISTS promptkit_style_bible (
    project_id TEXT PRIMARY KEY,
    json TEXT NOT NULL,
    updated_at TEXT NOT NULL
))sql"),
};

Result<sqlite::Connection> open_db(std::string_view project_id) {
    return project::open_project_db(project_id, SCRIPT);
}

Result<std::optional<StyleBible>> read_bible(sqlite::Connection& db, std::string_view project_id) {
    // The text is copied out so that the statement's lifetime ends with the block, before any
    // decoding.
    std::string text;
    {
        auto select =
            TRY(db.prepare("SELECT json FROM promptkit_style_bible WHERE project_id = ?1"));
        TRY(select.bind(1, project_id));
        if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
        text = TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
    }
    auto style = json::from_text<StyleBible>(text);
    if (!style) {
        log::write(log::Level::Warn, "promptkit",
                   "style bible did not deserialize \u2014 treating the project as having none",
                   {{"project_id", project_id}, {"error", style.error().display()}});
        // Callers see the same result as for a missing row, and the stored text stays in place
        // until a later save replaces it.
        return std::nullopt;
    }
    return std::move(*style);
}

Result<void> write_bible(sqlite::Connection& db, std::string_view project_id,
                         const StyleBible& style, const Clock& clock) {
    // A single upsert covers first and later saves without a read beforehand; `excluded` names the
    // values this insert tried to write.
    TRY(db.execute(
        "INSERT INTO promptkit_style_bible (project_id, json, updated_at) VALUES (?1, ?2, ?3) ON "
        "CONFLICT(project_id) DO UPDATE SET json = excluded.json, updated_at = "
        "excluded.updated_at",
        project_id, json::to_text(style), rfc3339_utc(clock.now())));
    return {};
}

}  // namespace

Result<std::optional<StyleBible>> load_style_bible(std::string_view project_id) {
    auto db = TRY(open_db(project_id));
    return read_bible(db, project_id);
}

Result<void> save_style_bible(std::string_view project_id, const StyleBible& style,
                              const Clock& clock) {
    auto db = TRY(open_db(project_id));
    return write_bible(db, project_id, style, clock);
}

Result<StyleBibleUpdate> StyleBibleUpdate::begin(std::string_view project_id) {
    // The connection lives on the heap so that its address stays the same when the update object
    // is moved; the transaction works on that very connection.
    auto db = std::make_unique<sqlite::Connection>(TRY(open_db(project_id)));
    // The write lock is taken before current() can read, so no other writer can change the row
    // between that read and store().
    auto transaction = TRY(sqlite::Transaction::begin_immediate(*db));
    return StyleBibleUpdate(project_id, std::move(db), std::move(transaction));
}

Result<std::optional<StyleBible>> StyleBibleUpdate::current() {
    return read_bible(*m_db, m_project_id);
}

Result<void> StyleBibleUpdate::store(const StyleBible& style, const Clock& clock) {
    return write_bible(*m_db, m_project_id, style, clock);
}

Result<void> StyleBibleUpdate::commit() {
    TRY(m_transaction.commit());
    return {};
}

}  // namespace tolvane::promptkit
