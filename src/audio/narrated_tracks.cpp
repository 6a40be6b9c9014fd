/*
 * Reads paragraph_audio rows into plain values for callers that list documents or join their
 * tracks. Three of the queries share rows_of, which prepares, binds, steps and hands each row to a
 * small reading function. The last query opens its own connection and reads its single column
 * directly. The first error ends a read, so a caller gets the full list or an error, not a partial
 * list.
 */
#include "audio/narrated_tracks.hpp"

#include "audio/audio_db.hpp"
#include "infra/sqlite_row_reader.hpp"

namespace tolvane::audio {

namespace {

using sqlite::RefusalWording;
using sqlite::RowReader;

// Every row of a statement with `keys` bound in order, each read by `read_row`.
template <class Row, class ReadRow, class... Keys>
Result<std::vector<Row>> rows_of(AudioDb& db, std::string_view sql, ReadRow read_row,
                                 const Keys&... keys) {
    // The keys are bound in argument order, so the first fills ?1 and the second ?2; callers must
    // pass them in the order their SQL numbers them.
    auto statement = TRY(db.prepare(sql));
    TRY(statement.bind_all(keys...));
    std::vector<Row> rows;
    while (TRY(statement.step()) == sqlite::Step::Row) {
        // A new reader for each row starts again at the first column.
        RowReader read(statement, RefusalWording::ByIndex);
        rows.push_back(TRY(read_row(read)));
    }
    return rows;
}

}  // namespace

Result<std::vector<std::string>> narrated_documents(AudioDb& db, std::string_view project_id) {
    return rows_of<std::string>(
        db, "SELECT DISTINCT file_path FROM paragraph_audio WHERE project_id = ?1",
        [](RowReader& read) { return read.text(); }, project_id);
}

Result<std::vector<NarratedTrack>> narrated_tracks(AudioDb& db, std::string_view project_id,
                                                   std::string_view file_path) {
    return rows_of<NarratedTrack>(
        db,
        "SELECT paragraph_id, audio_file_path, duration_secs, status, pause_after_secs FROM "
        "paragraph_audio WHERE project_id = ?1 AND file_path = ?2 ORDER BY sort_order ASC",
        [](RowReader& read) -> Result<NarratedTrack> {
            // The reads name no column, so their order must match the SELECT list; adding or
            // moving a column means changing both.
            NarratedTrack track;
            track.paragraph_id = TRY(read.text());
            track.audio_file = TRY(read.optional_text());
            track.duration_secs = TRY(read.optional_number());
            track.status = TRY(read.text());
            track.pause_after_secs = TRY(read.optional_number());
            return track;
        },
        project_id, file_path);
}

Result<std::vector<RenderedTrack>> rendered_tracks(AudioDb& db, std::string_view project_id,
                                                   std::string_view file_path) {
    return rows_of<RenderedTrack>(
        db,
        "SELECT audio_file_path, pause_after_secs FROM paragraph_audio WHERE project_id = ?1 AND "
        "file_path = ?2 AND status = 'rendered' AND audio_file_path IS NOT NULL ORDER BY "
        "sort_order ASC",
        [](RowReader& read) -> Result<RenderedTrack> {
            RenderedTrack track;
            // The query's IS NOT NULL is what lets this be a plain text read, where
            // narrated_tracks needs an optional one.
            track.audio_file = TRY(read.text());
            track.pause_after_secs = TRY(read.optional_number());
            return track;
        },
        project_id, file_path);
}

Result<std::vector<std::string>> paragraphs_holding_narration(std::string_view project_id,
                                                              std::string_view file_path) {
    // The connection is declared before the statement, so the statement is destroyed first on
    // every return.
    auto db = TRY(open_audio_db(project_id));
    auto statement = TRY(db.prepare(
        "SELECT paragraph_id FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2 AND "
        "(audio_file_path IS NOT NULL OR override_text IS NOT NULL OR pause_after_secs IS NOT "
        "NULL) ORDER BY sort_order, created_at"));
    // No match is not an error: the loop ends at once and the list is empty.
    TRY(statement.bind_all(project_id, file_path));
    std::vector<std::string> ids;
    while (TRY(statement.step()) == sqlite::Step::Row) ids.push_back(statement.column_text(0));
    return ids;
}

}  // namespace tolvane::audio
