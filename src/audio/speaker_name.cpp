/*
 * Looks up one speaker's name by id; the project id only picks the database to open.
 */
#include "audio/speaker_name.hpp"

#include "audio/audio_db.hpp"
#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"

namespace tolvane::audio {

Result<std::string> get_speaker_name(std::string_view project_id, std::string_view speaker_id) {
    AudioDb db = TRY(open_audio_db(project_id));
    sqlite::Statement statement = TRY(db.prepare("SELECT name FROM speakers WHERE id = ?1"));
    TRY(statement.bind(1, speaker_id));
    // The id is the primary key, so a single step finds the row or shows that there is none.
    if (TRY(statement.step()) != sqlite::Step::Row) {
        return std::unexpected(AppError::no_rows());
    }
    return sqlite::RowReader(statement, sqlite::RefusalWording::ByIndex).text();
}

}  // namespace tolvane::audio
