/*
 * Lists, deletes and reads back a project's generated audio. Both lists go through one query
 * helper, which opens the database, binds the values and turns each row into a record. Deletion
 * looks up the stored path first, because the row is the only link to the file. Reading for
 * playback takes a path and uses no database.
 */
#include "audio/audio_files.hpp"

#include "audio/audio_db.hpp"
#include "audio/stored_audio_file.hpp"
#include "infra/crypto/base64.hpp"
#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/utf8.hpp"

namespace tolvane::audio {
namespace {

// The column order is a contract with audio_file_from_row, which reads by position: a column added
// or moved here must be added or moved there too. The trailing space lets a WHERE clause follow
// directly.
constexpr std::string_view AUDIO_FILE_COLUMNS =
    "SELECT id, project_id, speaker_id, prompt_text, file_path, file_size, duration_secs, format, "
    "created_at, speaker_name, voice, exaggeration, cfg_weight, mix_voice, mix_ratio, speed "
    "FROM audio_files ";

// Each read takes the next column, so the calls must stay in the order of AUDIO_FILE_COLUMNS. The
// first value of the wrong type ends the conversion with an error.
Result<AudioFile> audio_file_from_row(const sqlite::Statement& statement) {
    sqlite::RowReader row(statement, sqlite::RefusalWording::ByIndex);
    AudioFile audio;
    audio.id = TRY(row.text());
    audio.project_id = TRY(row.text());
    audio.speaker_id = TRY(row.text());
    audio.prompt_text = TRY(row.text());
    const std::string stored = TRY(row.text());
    // The project id must be read before this, since it chooses the folder the stored name is
    // placed in. This keeps the paths right after a project folder has moved.
    audio.file_path =
        utf8::to_lossy(paths::project_audio_file_path(audio.project_id, stored).native());
    audio.file_size = TRY(row.int64());
    audio.duration_secs = TRY(row.optional_number());
    audio.format = TRY(row.text());
    audio.created_at = TRY(row.text());
    audio.speaker_name = TRY(row.optional_text());
    audio.voice = TRY(row.optional_text());
    audio.exaggeration = TRY(row.optional_number());
    audio.cfg_weight = TRY(row.optional_number());
    audio.mix_voice = TRY(row.optional_text());
    audio.mix_ratio = TRY(row.optional_number());
    audio.speed = TRY(row.optional_number());
    return audio;
}

// The values bind in order to ?1, ?2 and so on in the clause. One unreadable row fails the whole
// list instead of being left out.
template <class... Values>
Result<std::vector<AudioFile>> select_audio_files(std::string_view project_id,
                                                  std::string_view where, const Values&... values) {
    AudioDb db = TRY(open_audio_db(project_id));
    sqlite::Statement rows = TRY(db.prepare(std::string(AUDIO_FILE_COLUMNS) + std::string(where)));
    TRY(rows.bind_all(values...));
    std::vector<AudioFile> files;
    while (TRY(rows.step()) == sqlite::Step::Row) files.push_back(TRY(audio_file_from_row(rows)));
    return files;
}

}  // namespace

Result<std::vector<AudioFile>> list_audio_files(std::string_view project_id,
                                                std::string_view speaker_id) {
    return select_audio_files(project_id,
                              "WHERE project_id = ?1 AND speaker_id = ?2 ORDER BY created_at DESC",
                              project_id, speaker_id);
}

Result<std::vector<AudioFile>> list_all_audio_files(std::string_view project_id) {
    return select_audio_files(project_id, "WHERE project_id = ?1 ORDER BY created_at DESC",
                              project_id);
}

// The file goes before the row, because the path can no longer be found once the row is deleted.
// Both statements also match the project id, so an id from another project removes nothing.
Result<void> delete_audio_file(std::string_view project_id, std::string_view audio_file_id) {
    AudioDb db = TRY(open_audio_db(project_id));
    // A lookup that fails leaves the file; the row goes all the same.
    if (auto lookup =
            db.prepare("SELECT file_path FROM audio_files WHERE id = ?1 AND project_id = ?2");
        lookup && lookup->bind_all(audio_file_id, project_id)) {
        if (auto step = lookup->step(); step && *step == sqlite::Step::Row) {
            if (auto stored = sqlite::RowReader(*lookup, sqlite::RefusalWording::ByIndex).text()) {
                remove_stored_audio_file(project_id, *stored);
            }
        }
    }
    TRY(db.execute("DELETE FROM audio_files WHERE id = ?1 AND project_id = ?2", audio_file_id,
                   project_id));
    return {};
}

// The whole file is held in memory, and base64 makes it a third larger: 3,000,000 bytes become
// 4,000,000 characters after the prefix.
TextResult<std::string> read_audio_file(std::string_view file_path) {
    const auto bytes = read_file_bytes(std::string(file_path));
    if (!bytes) return std::unexpected("Failed to read audio file: " + bytes.error().message());
    return "data:audio/wav;base64," + crypto::base64_encode(*bytes);
}

}  // namespace tolvane::audio
