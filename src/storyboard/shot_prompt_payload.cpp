/*
 * Reads and writes the promptkit_mode and promptkit_shot columns of a storyboard_shots row on the
 * caller's connection. A write runs up to two UPDATEs in one immediate transaction, and each must
 * hit a row before the commit is reached.
 */
#include "storyboard/shot_prompt_payload.hpp"

#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

AppError shot_gone() {
    return AppError::invalid_input(
        "this shot no longer exists \u2014 reopen the storyboard and try again");
}

}  // namespace

Result<ShotPayload> read_shot_promptkit_payload(StoryboardDb& db, std::string_view shot_id) {
    auto select = TRY(
        db.prepare("SELECT promptkit_mode, promptkit_shot FROM storyboard_shots WHERE id = ?1"));
    TRY(select.bind(1, shot_id));
    TRY(first_row(select));
    // Values are taken in select order, so the flag must be read before the text.
    sqlite::RowReader row(select, sqlite::RefusalWording::ByIndex);
    ShotPayload payload;
    payload.mode = TRY(row.flag());
    payload.shot_json = TRY(row.text());
    return payload;
}

Result<void> write_shot_promptkit_payload(StoryboardDb& db, std::string_view project_id,
                                          std::string_view shot_id, std::optional<bool> mode,
                                          const std::optional<std::string>& shot_json,
                                          const Clock& clock) {
    // Returns before the transaction, so updated_at stays as it was and an unknown shot is not
    // reported.
    if (!mode && !shot_json) return {};
    const std::string now = rfc3339_utc(clock.now());
    // One transaction: a mode switch never outlives a payload write that failed.
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    if (mode) {
        TRY(db.execute(
            "UPDATE storyboard_shots SET promptkit_mode = ?1, updated_at = ?2 WHERE id = ?3 AND "
            "project_id = ?4",
            std::int64_t{*mode ? 1 : 0}, now, shot_id, project_id));
        // SQLite counts a matched row as changed even when the value is the same, so zero means
        // that the project has no such shot.
        if (db.changes() == 0) return std::unexpected(shot_gone());
    }
    // An empty string still counts as given and overwrites the stored text; only nullopt keeps it.
    if (shot_json) {
        TRY(db.execute(
            "UPDATE storyboard_shots SET promptkit_shot = ?1, updated_at = ?2 WHERE id = ?3 AND "
            "project_id = ?4",
            *shot_json, now, shot_id, project_id));
        // Returning here drops the uncommitted transaction, which also undoes the mode update
        // above.
        if (db.changes() == 0) return std::unexpected(shot_gone());
    }
    TRY(transaction.commit());
    return {};
}

}  // namespace tolvane::storyboard
