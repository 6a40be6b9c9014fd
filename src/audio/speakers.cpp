/*
 * Keeps speaker profiles in a project's own audio database. Saving, listing and deleting each open
 * that database afresh and hand a failed step's error up through TRY. Saving and listing share one
 * column list and one row decoder, so a saved speaker comes back in the same form as a listed one.
 * Files on disk change before the rows that name them: a recording is imported ahead of the write,
 * and audio files are unlinked ahead of the delete.
 */
#include "audio/speakers.hpp"

#include <optional>
#include <string>

#include "audio/audio_db.hpp"
#include "audio/ref_audio.hpp"
#include "audio/stored_audio_file.hpp"
#include "infra/log.hpp"
#include "infra/sqlite.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"

namespace tolvane::audio {
namespace {

// speaker_from_row reads these columns by position, so their order here and the order of its reads
// must change together. The trailing space lets a WHERE clause be appended directly.
constexpr std::string_view SPEAKER_COLUMNS =
    "SELECT id, project_id, name, voice, exaggeration, cfg_weight, mix_voice, mix_ratio, speed, "
    "color, ref_audio_path, fx_reverb_preset, fx_reverb_mix, fx_presence_db, fx_normalize, "
    "fx_trim_silence, created_at, updated_at FROM speakers ";

// The fx flags are INTEGER columns: any 32-bit value counts, non-zero is on.
Result<std::optional<bool>> optional_flag(sqlite::RowReader& row) {
    const std::optional<std::int32_t> value = TRY(row.optional_int32());
    // NULL stays absent instead of turning into off: NULL gives nullopt, 0 gives false, 1 or -1
    // gives true.
    if (!value) return std::nullopt;
    return *value != 0;
}

// Each read takes the next column of the SELECT, so skipping or swapping one would shift the
// values of the fields after it. The statement must be standing on a row.
Result<Speaker> speaker_from_row(const sqlite::Statement& statement) {
    sqlite::RowReader row(statement, sqlite::RefusalWording::ByIndex);
    Speaker speaker;
    speaker.id = TRY(row.text());
    speaker.project_id = TRY(row.text());
    speaker.name = TRY(row.text());
    speaker.voice = TRY(row.optional_text());
    speaker.exaggeration = TRY(row.optional_number());
    speaker.cfg_weight = TRY(row.optional_number());
    speaker.mix_voice = TRY(row.optional_text());
    speaker.mix_ratio = TRY(row.optional_number());
    speaker.speed = TRY(row.optional_number());
    speaker.color = TRY(row.optional_text());
    speaker.ref_audio_path = TRY(row.optional_text());
    speaker.fx_reverb_preset = TRY(row.optional_text());
    speaker.fx_reverb_mix = TRY(row.optional_number());
    speaker.fx_presence_db = TRY(row.optional_number());
    speaker.fx_normalize = TRY(optional_flag(row));
    speaker.fx_trim_silence = TRY(optional_flag(row));
    speaker.created_at = TRY(row.text());
    speaker.updated_at = TRY(row.text());
    return speaker;
}

// A bare file name already lies in the voices folder; anything with a
// separator is a recording to import. One the import refused was never kept:
// storing its outside path would answer success for a voice that cannot be
// used, so the save is refused with the import's reason.
Result<std::optional<std::string>> stored_ref_audio(
    const std::optional<std::string>& ref_audio_path) {
    // An absent path and one without separators, such as voice.wav, pass through untouched;
    // /tmp/voice.wav goes to the import.
    if (!ref_audio_path || ref_audio_path->find_first_of("/\\") == std::string::npos) {
        return ref_audio_path;
    }
    auto imported = import_ref_audio(*ref_audio_path);
    if (imported) return *imported;
    log::write(log::Level::Warn, "speaker", "failed to copy ref audio",
               {{"error", imported.error()}});
    return std::unexpected(AppError::invalid_input(std::move(imported).error()));
}

}  // namespace

Result<Speaker> save_speaker(const SaveSpeakerInput& input, const Clock& clock) {
    AudioDb db = TRY(open_audio_db(input.project_id));
    // One timestamp serves created_at and updated_at through ?17; on a conflict only updated_at
    // takes it, because created_at is left out of the SET list.
    const std::string now = rfc3339_utc(clock.now());
    const std::string id = input.id ? *input.id : uuid_v4();
    // Runs before the INSERT, so a refused recording returns here with the speaker's row as it
    // was.
    const std::optional<std::string> ref_audio_path = TRY(stored_ref_audio(input.ref_audio_path));

    // An update in place, never a replace: the speaker's audio_files rows
    // hang on it through ON DELETE CASCADE.
    TRY(db.execute(
        "INSERT INTO speakers (id, project_id, name, voice, exaggeration, cfg_weight, mix_voice, "
        "mix_ratio, speed, color, ref_audio_path, fx_reverb_preset, fx_reverb_mix, "
        "fx_presence_db, fx_normalize, fx_trim_silence, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?17) "
        "ON CONFLICT(id) DO UPDATE SET project_id = excluded.project_id, name = excluded.name, "
        "voice = excluded.voice, exaggeration = excluded.exaggeration, "
        "cfg_weight = excluded.cfg_weight, mix_voice = excluded.mix_voice, "
        "mix_ratio = excluded.mix_ratio, speed = excluded.speed, color = excluded.color, "
        "ref_audio_path = excluded.ref_audio_path, fx_reverb_preset = excluded.fx_reverb_preset, "
        "fx_reverb_mix = excluded.fx_reverb_mix, fx_presence_db = excluded.fx_presence_db, "
        "fx_normalize = excluded.fx_normalize, fx_trim_silence = excluded.fx_trim_silence, "
        "updated_at = excluded.updated_at",
        id, input.project_id, input.name, input.voice, input.exaggeration, input.cfg_weight,
        input.mix_voice, input.mix_ratio, input.speed, input.color, ref_audio_path,
        input.fx_reverb_preset, input.fx_reverb_mix, input.fx_presence_db, input.fx_normalize,
        input.fx_trim_silence, now));

    // Read back rather than built from the input, since an overwritten speaker keeps a created_at
    // that only the table knows.
    sqlite::Statement row = TRY(db.prepare(std::string(SPEAKER_COLUMNS) + "WHERE id = ?1"));
    TRY(row.bind(1, id));
    if (TRY(row.step()) != sqlite::Step::Row) {
        return std::unexpected(AppError::no_rows());
    }
    return speaker_from_row(row);
}

Result<std::vector<Speaker>> list_speakers(std::string_view project_id) {
    AudioDb db = TRY(open_audio_db(project_id));
    sqlite::Statement rows =
        TRY(db.prepare(std::string(SPEAKER_COLUMNS) + "WHERE project_id = ?1 ORDER BY name ASC"));
    TRY(rows.bind(1, project_id));
    // One unreadable row fails the whole list; a project without speakers gives an empty one.
    std::vector<Speaker> speakers;
    while (TRY(rows.step()) == sqlite::Step::Row) speakers.push_back(TRY(speaker_from_row(rows)));
    return speakers;
}

Result<void> delete_speaker(std::string_view project_id, std::string_view speaker_id) {
    AudioDb db = TRY(open_audio_db(project_id));
    // The names must be read before the DELETE, which takes the audio_files rows holding them
    // along.
    sqlite::Statement files =
        TRY(db.prepare("SELECT file_path FROM audio_files WHERE speaker_id = ?1"));
    TRY(files.bind(1, speaker_id));
    // Should a later step fail, files already unlinked stay gone while the rows remain; a repeated
    // call passes over them, as a missing file is ignored.
    while (TRY(files.step()) == sqlite::Step::Row) {
        const std::string stored =
            TRY(sqlite::RowReader(files, sqlite::RefusalWording::ByIndex).text());
        remove_stored_audio_file(project_id, stored);
    }
    TRY(db.execute("DELETE FROM speakers WHERE id = ?1 AND project_id = ?2", speaker_id,
                   project_id));
    return {};
}

}  // namespace tolvane::audio
