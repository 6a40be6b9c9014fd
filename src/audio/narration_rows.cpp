/*
 * Carries one narration through its database row: claim_paragraph marks it as rendering,
 * record_rendered stores the finished file and read_paragraph returns the result. The row is found
 * by project, file path and paragraph id, which the input supplies at each step. Errors are
 * reduced to their message text on the way out. A separate query lists the file names of a whole
 * project.
 */
#include "audio/narration_rows.hpp"

#include <fmt/format.h>

#include "audio/audio_db.hpp"
#include "audio/paragraph_audio.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "infra/uuid.hpp"

namespace tolvane::audio {

namespace {

std::unexpected<std::string> failed(const SqliteError& error) {
    return std::unexpected(error.message);
}

// Binds the row's key and steps to it.
TextResult<void> step_to_row(sqlite::Statement& row, const GenerateParagraphTtsInput& input) {
    // Binds exactly ?1 to ?3, so a statement passed here must number its key columns project, file
    // path, paragraph.
    if (auto bound = row.bind_all(input.project_id, input.file_path, input.paragraph_id); !bound)
        return failed(bound.error());
    auto step = row.step();
    if (!step) return failed(step.error());
    // Done on the first step means that no row has this key, which becomes an error instead of an
    // empty result.
    if (*step == sqlite::Step::Done) return std::unexpected("no rows returned");
    return {};
}

}  // namespace

TextResult<ClaimedParagraph> claim_paragraph(AudioDb& db, const GenerateParagraphTtsInput& input,
                                             std::string_view now) {
    // On a conflict the existing row keeps its id, created_at and audio_file_path, and the new
    // uuid is discarded. Later steps can therefore still learn which file the row named.
    if (auto upserted = db.execute(
            "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "status, speaker_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'rendering', "
            "?6, ?7, ?7) ON CONFLICT(project_id, file_path, paragraph_id) DO UPDATE SET status = "
            "'rendering', text_hash = excluded.text_hash, speaker_id = excluded.speaker_id, "
            "error_message = NULL, updated_at = excluded.updated_at",
            uuid_v4(), input.project_id, input.file_path, input.paragraph_id, input.text_hash,
            input.speaker_id, now);
        !upserted) {
        return failed(upserted.error());
    }
    // Read back after the upsert because only the table knows whether the new id or an older one
    // applies.
    auto row = db.prepare(
        "SELECT id, audio_file_path FROM paragraph_audio WHERE project_id = ?1 AND file_path = "
        "?2 AND paragraph_id = ?3");
    if (!row) return failed(row.error());
    if (auto found = step_to_row(*row, input); !found) return std::unexpected(found.error());
    return ClaimedParagraph{row->column_text(0), row->column_optional_text(1)};
}

TextResult<void> record_rendered(AudioDb& db, const GenerateParagraphTtsInput& input,
                                 const RenderedNarration& rendered, std::string_view now) {
    // COALESCE keeps an override text already stored and fills in the narrated text only where it
    // is null. An absent note sets error_message to null. Success does not show that a row
    // matched; read_paragraph is what reports a missing one.
    if (auto updated = db.execute(
            "UPDATE paragraph_audio SET status = 'rendered', audio_file_path = ?4, file_size = ?5, "
            "duration_secs = ?6, error_message = ?7, rendered_at = ?8, updated_at = ?8, "
            "override_text = COALESCE(override_text, ?9) WHERE project_id = ?1 AND file_path = ?2 "
            "AND paragraph_id = ?3",
            input.project_id, input.file_path, input.paragraph_id, rendered.file_name,
            rendered.size, rendered.duration_secs, rendered.note, now, input.text);
        !updated) {
        return failed(updated.error());
    }
    return {};
}

TextResult<ParagraphAudio> read_paragraph(AudioDb& db, const GenerateParagraphTtsInput& input) {
    auto row = db.prepare(
        fmt::format("SELECT {} FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2 AND "
                    "paragraph_id = ?3",
                    PARAGRAPH_AUDIO_COLUMNS));
    if (!row) return failed(row.error());
    if (auto found = step_to_row(*row, input); !found) return std::unexpected(found.error());
    // paragraph_audio_from_row decodes the columns that PARAGRAPH_AUDIO_COLUMNS selects, so the
    // two must stay in step.
    auto audio = paragraph_audio_from_row(*row);
    if (!audio) return failed(audio.error());
    return std::move(*audio);
}

std::vector<std::string> project_narration_files(AudioDb& db, std::string_view project_id) {
    return audio_names(db, "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1",
                       project_id);
}

}  // namespace tolvane::audio
