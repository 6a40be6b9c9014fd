/*
 * Loads, saves, changes and deletes the settings row of a project, each call on a connection it
 * opens for itself. A save builds a whole record from its input and replaces the row, while a
 * change reads the row, lets a callback edit it and stores it again inside one transaction. Both
 * go through the same upsert and announce the settings only after the database work has succeeded.
 * The SQL texts, the row reader and the bind list are tied together by column order alone.
 */
#include "project/project_settings.hpp"

#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "project/hooks.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

using sqlite::Statement;

// read_settings takes these columns strictly from left to right, so a column added, removed or
// moved here needs the same change there. The upsert has its own column list and numbered
// parameters, which must stay in step with the bind list in store_settings.
constexpr std::string_view SELECT_SQL =
    "SELECT project_id, description, genre, target_word_count, project_type, template, "
    "ai_model, ai_style, enable_auto_suggestions, enable_tts, enable_image_gen, "
    "enable_audio_enhancement, editor_page_width, image_default_positive, "
    "image_default_negative, image_default_aspect_ratio, image_default_cfg_scale, "
    "image_default_steps, image_default_style, created_at, updated_at "
    "FROM project_settings WHERE project_id = ?1";

// The row keeps the created_at of the row it replaces; the look-up runs inside
// the one statement, before the replacement.
constexpr std::string_view UPSERT_SQL =
    "INSERT OR REPLACE INTO project_settings (project_id, description, genre, "
    "target_word_count, project_type, template, ai_model, ai_style, enable_auto_suggestions, "
    "enable_tts, enable_image_gen, enable_audio_enhancement, editor_page_width, "
    "image_default_positive, image_default_negative, image_default_aspect_ratio, "
    "image_default_cfg_scale, image_default_steps, image_default_style, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
    "?19, COALESCE((SELECT created_at FROM project_settings WHERE project_id = ?1), ?20), ?20)";

// The reads name no column, so their order is what pairs a value with its field. Swapping two
// reads of the same type would still succeed and silently exchange the values. The first refused
// value ends the read with an error, and no partly filled record is returned.
Result<ProjectSettings> read_settings(const Statement& row) {
    sqlite::RowReader read(row, sqlite::RefusalWording::ByIndex);
    ProjectSettings settings;
    settings.project_id = TRY(read.text());
    settings.description = TRY(read.optional_text());
    settings.genre = TRY(read.optional_text());
    settings.target_word_count = TRY(read.optional_int32());
    settings.project_type = TRY(read.optional_text());
    settings.template_ = TRY(read.optional_text());
    settings.ai_model = TRY(read.optional_text());
    settings.ai_style = TRY(read.optional_text());
    // The flags are 32-bit integers here: a wider value is refused, not read as true.
    settings.enable_auto_suggestions = TRY(read.int32()) != 0;
    settings.enable_tts = TRY(read.int32()) != 0;
    settings.enable_image_gen = TRY(read.int32()) != 0;
    settings.enable_audio_enhancement = TRY(read.int32()) != 0;
    settings.editor_page_width = TRY(read.optional_text());
    settings.image_default_positive = TRY(read.optional_text());
    settings.image_default_negative = TRY(read.optional_text());
    settings.image_default_aspect_ratio = TRY(read.optional_text());
    settings.image_default_cfg_scale = TRY(read.optional_number());
    settings.image_default_steps = TRY(read.optional_int32());
    settings.image_default_style = TRY(read.optional_text());
    settings.created_at = TRY(read.text());
    settings.updated_at = TRY(read.text());
    return settings;
}

// Fields the input leaves out do not keep their stored values: optional ones become empty and the
// four flags take the defaults below, suggestions and audio enhancement on, speech and image
// generation off. Since the upsert replaces the whole row, a save has to carry everything that
// should remain.
ProjectSettings settings_from_input(const SaveProjectSettingsInput& input, const std::string& now) {
    return ProjectSettings{
        .project_id = input.project_id,
        .description = input.description,
        .genre = input.genre,
        .target_word_count = input.target_word_count,
        .project_type = input.project_type,
        .template_ = input.template_,
        .ai_model = input.ai_model,
        .ai_style = input.ai_style,
        .enable_auto_suggestions = input.enable_auto_suggestions.value_or(true),
        .enable_tts = input.enable_tts.value_or(false),
        .enable_image_gen = input.enable_image_gen.value_or(false),
        .enable_audio_enhancement = input.enable_audio_enhancement.value_or(true),
        .editor_page_width = input.editor_page_width,
        .image_default_positive = input.image_default_positive,
        .image_default_negative = input.image_default_negative,
        .image_default_aspect_ratio = input.image_default_aspect_ratio,
        .image_default_cfg_scale = input.image_default_cfg_scale,
        .image_default_steps = input.image_default_steps,
        .image_default_style = input.image_default_style,
        .created_at = now,
        .updated_at = now,
    };
}

Result<std::optional<ProjectSettings>> select_settings(sqlite::Connection& db,
                                                       std::string_view project_id) {
    Statement select = TRY(db.prepare(SELECT_SQL));
    TRY(select.bind(1, project_id));
    // No row is an ordinary answer, not an error, which lets a caller tell a project without saved
    // settings from a failed read.
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    return TRY(read_settings(select));
}

Result<void> store_settings(sqlite::Connection& db, const ProjectSettings& s) {
    Statement upsert = TRY(db.prepare(UPSERT_SQL));
    // The twenty values match ?1 to ?20 by position. The last one, created_at, must hold the time
    // of this save: it becomes updated_at, and created_at only when no row exists. With a row
    // created at 10:00 and a save at 12:00, the row keeps 10:00 and gets 12:00 as updated_at. The
    // updated_at of the record itself is not bound.
    TRY(upsert.bind_all(s.project_id, s.description, s.genre, s.target_word_count, s.project_type,
                        s.template_, s.ai_model, s.ai_style, s.enable_auto_suggestions,
                        s.enable_tts, s.enable_image_gen, s.enable_audio_enhancement,
                        s.editor_page_width, s.image_default_positive, s.image_default_negative,
                        s.image_default_aspect_ratio, s.image_default_cfg_scale,
                        s.image_default_steps, s.image_default_style, s.created_at));
    TRY(upsert.run());
    return {};
}

}  // namespace

Result<std::optional<ProjectSettings>> load_project_settings(std::string_view project_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    return select_settings(db, project_id);
}

Result<ProjectSettings> save_project_settings(const SaveProjectSettingsInput& input,
                                              const Clock& clock) {
    ProjectSettings saved = settings_from_input(input, rfc3339_utc(clock.now()));
    // No explicit transaction is needed here, because the save reads nothing beforehand and writes
    // with a single statement.
    sqlite::Connection db = TRY(open_project_db(saved.project_id));
    TRY(store_settings(db, saved));
    // After the row is stored, so that whatever follows the settings sees these.
    announce_settings_saved(saved);
    return saved;
}

Result<ProjectSettings> change_project_settings(std::string_view project_id,
                                                const std::function<void(ProjectSettings&)>& change,
                                                const Clock& clock) {
    const std::string now = rfc3339_utc(clock.now());
    ProjectSettings saved;
    {
        sqlite::Connection db = TRY(open_project_db(project_id));
        // The write lock is taken before the row is read, so no other writer can store settings
        // between the read and the upsert and have them overwritten by this older copy.
        auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
        std::optional<ProjectSettings> row = TRY(select_settings(db, project_id));
        // A project without a row starts from the defaults of an input that holds nothing but the
        // id, so the callback gets a complete record either way.
        saved = row ? std::move(*row)
                    : settings_from_input({.project_id = std::string(project_id)}, now);
        // The callback runs while the write lock is held, so it should be brief. A write to the
        // same database over another connection from inside it would wait for this transaction
        // until the busy timeout runs out.
        change(saved);
        // Set after the callback, so whatever it did to the id or the times is overridden and the
        // row stays with the project whose database is open.
        saved.project_id = project_id;
        saved.created_at = now;
        saved.updated_at = now;
        TRY(store_settings(db, saved));
        TRY(transaction.commit());
    }
    // By now the block has closed the connection and released the lock, so whoever is told can
    // open the database. An error before or at the commit returns earlier and announces nothing.
    announce_settings_saved(saved);
    return saved;
}

// Deleting settings that do not exist succeeds too, since a DELETE that matches no row is no error
// in SQLite. Nothing is announced, and a later load finds no row.
Result<void> delete_project_settings(std::string_view project_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    TRY(db.execute("DELETE FROM project_settings WHERE project_id = ?1", project_id));
    return {};
}

}  // namespace tolvane::project
