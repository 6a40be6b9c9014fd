/*
 * Keeps paragraph rows in step with a document and turns them into records. A sync loads the
 * existing rows, then deletes, inserts and updates inside one transaction, removes leftover files
 * after the commit, and reads the result back through query_paragraph_audio on a second
 * connection. The smaller writes each open the project database for themselves and touch a few
 * columns of one paragraph. Calls share no memory; their common state is the rows and the audio
 * folder, so a file name has to be read before the statement that clears or deletes its row.
 */
#include "audio/paragraph_audio.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include <fmt/format.h>

#include "audio/audio_db.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"
#include "infra/utf8.hpp"
#include "infra/uuid.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;
using sqlite::ColumnType;

namespace {

constexpr std::string_view LOG_TARGET = "tts";

// Same order as PARAGRAPH_AUDIO_COLUMNS, because one position indexes both: 9 is duration_secs in
// either list. The names serve error messages, so a column added to one list must be added at the
// same place in the other, and in paragraph_audio_from_row.
constexpr std::array<std::string_view, 18> COLUMN_NAMES = {
    "id",           "project_id",    "file_path",       "paragraph_id",     "text_hash",
    "status",       "speaker_id",    "audio_file_path", "file_size",        "duration_secs",
    "word_timings", "error_message", "rendered_at",     "pause_after_secs", "override_text",
    "sort_order",   "created_at",    "updated_at"};

// Reads one row's columns by position, remembering the first mismatch.
class RowReader {
public:
    explicit RowReader(const sqlite::Statement& row) : m_row(row) {}

    std::string text(int column) {
        // A mismatch gives an empty value and reading goes on, so the caller must check error()
        // before it uses anything it has read.
        if (!expect(column, ColumnType::Text, false)) return {};
        return m_row.column_text(column);
    }
    std::optional<std::string> optional_text(int column) {
        if (!expect(column, ColumnType::Text, true)) return std::nullopt;
        return m_row.column_optional_text(column);
    }
    std::optional<std::int64_t> optional_integer(int column) {
        if (!expect(column, ColumnType::Integer, true)) return std::nullopt;
        return m_row.column_optional_int64(column);
    }
    std::optional<double> optional_real(int column) {
        const ColumnType type = m_row.column_type(column);
        // SQLite can hold a whole number as INTEGER where a real is meant, so 2 is taken as 2.0
        // here; expect would refuse it for not being Float.
        if (type == ColumnType::Integer) return static_cast<double>(m_row.column_int64(column));
        if (!expect(column, ColumnType::Float, true)) return std::nullopt;
        return m_row.column_optional_double(column);
    }
    std::int32_t int32(int column) {
        if (!expect(column, ColumnType::Integer, false)) return 0;
        const std::int64_t value = m_row.column_int64(column);
        // Checked before the cast, which would otherwise wrap silently: 2147483648 would come out
        // as -2147483648.
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            fail(fmt::format("column {} ({}) holds {}, which does not fit in 32 bits", column,
                             COLUMN_NAMES[column], value));
            return 0;
        }
        return static_cast<std::int32_t>(value);
    }
    const std::optional<SqliteError>& error() const { return m_error; }

private:
    bool expect(int column, ColumnType wanted, bool nullable) {
        const ColumnType type = m_row.column_type(column);
        if (type == wanted || (nullable && type == ColumnType::Null)) return true;
        fail(fmt::format("column {} ({}) holds {}, not {}", column, COLUMN_NAMES[column],
                         sqlite::storage_class_phrase(type), sqlite::storage_class_phrase(wanted)));
        return false;
    }
    void fail(std::string message) {
        if (!m_error) m_error = SqliteError{.code = 0, .message = std::move(message)};
    }

    // Borrowed: the statement must outlive the reader and stay on the same row until the columns
    // have been read.
    const sqlite::Statement& m_row;
    std::optional<SqliteError> m_error;
};

std::string now_text(const Clock& clock) {
    return rfc3339_utc(clock.now());
}

// The part of a stored row that decides its next status, plus the file name needed if the row is
// dropped. The strings are owned, so they stay valid after the statement moves on or ends.
struct ExistingRow {
    std::string text_hash;
    std::string status;
    std::optional<std::string> audio_file;
    std::optional<std::string> override_text;
};

// Loads the document's rows keyed by paragraph id, so that apply_sync can look up each entry
// without a query of its own. A document with no rows gives an empty map, not an error.
sqlite::SqlResult<std::map<std::string, ExistingRow>> existing_rows(AudioDb& db,
                                                                    std::string_view project_id,
                                                                    std::string_view file_path) {
    auto statement = db.prepare(
        "SELECT paragraph_id, text_hash, status, audio_file_path, override_text FROM "
        "paragraph_audio WHERE project_id = ?1 AND file_path = ?2");
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = statement->bind_all(project_id, file_path); !bound) {
        return std::unexpected(bound.error());
    }
    std::map<std::string, ExistingRow> rows;
    for (;;) {
        auto step = statement->step();
        if (!step) return std::unexpected(step.error());
        if (*step == sqlite::Step::Done) return rows;
        rows.emplace(
            statement->column_text(0),
            ExistingRow{statement->column_text(1), statement->column_text(2),
                        statement->column_optional_text(3), statement->column_optional_text(4)});
    }
}

// The statement that brings one existing row to its entry.
sqlite::SqlResult<void> sync_existing(AudioDb& db, std::string_view project_id,
                                      std::string_view file_path, const ParagraphSyncEntry& entry,
                                      const ExistingRow& row, std::int32_t order,
                                      const std::string& now) {
    if (row.text_hash != entry.text_hash) {
        // Anything worth keeping makes the row "stale" rather than "pending". A row in "error"
        // that still names an earlier file becomes "stale"; one in "error" with neither file nor
        // override text becomes "pending".
        const bool keeps_something = row.status == "rendered" || row.status == "stale" ||
                                     row.audio_file.has_value() || row.override_text.has_value();
        return db.execute(
            "UPDATE paragraph_audio SET text_hash = ?4, status = ?5, sort_order = ?6, "
            "updated_at = ?7 WHERE project_id = ?1 AND file_path = ?2 AND paragraph_id = ?3",
            project_id, file_path, entry.paragraph_id, entry.text_hash,
            keeps_something ? "stale" : "pending", order, now);
    }
    // The text is unchanged but the row still says a narration is running, so the status is put
    // back to one that a new narration can start from. Unlike the case above, an override text
    // does not count here: without a file the row becomes "pending".
    if (row.status == "rendering") {
        return db.execute(
            "UPDATE paragraph_audio SET status = ?4, error_message = NULL, sort_order = ?5, "
            "updated_at = ?6 WHERE project_id = ?1 AND file_path = ?2 AND paragraph_id = ?3",
            project_id, file_path, entry.paragraph_id, row.audio_file ? "stale" : "pending", order,
            now);
    }
    // Neither hash nor status needs changing, so updated_at keeps its old value and a mere move
    // within the document does not look like an edit.
    return db.execute(
        "UPDATE paragraph_audio SET sort_order = ?4 WHERE project_id = ?1 AND file_path = ?2 AND "
        "paragraph_id = ?3",
        project_id, file_path, entry.paragraph_id, order);
}

// Every statement of the sync; the names of the dropped rows' files that no
// remaining row names are added to `orphaned`.
sqlite::SqlResult<void> apply_sync(AudioDb& db, std::string_view project_id,
                                   std::string_view file_path,
                                   std::span<const ParagraphSyncEntry> entries,
                                   const std::string& now, std::vector<std::string>& orphaned) {
    // Taken before any change and not refreshed afterwards: the loops below compare the entries
    // with the rows as they stood when the sync began.
    auto rows = existing_rows(db, project_id, file_path);
    if (!rows) return std::unexpected(rows.error());
    // Holds views into the entries, which therefore must outlive this set.
    std::set<std::string_view> wanted;
    for (const ParagraphSyncEntry& entry : entries) wanted.insert(entry.paragraph_id);
    std::vector<std::string> dropped_files;
    for (const auto& [paragraph_id, row] : *rows) {
        if (wanted.contains(paragraph_id)) continue;
        if (auto deleted = db.execute(
                "DELETE FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2 AND "
                "paragraph_id = ?3",
                project_id, file_path, paragraph_id);
            !deleted) {
            return deleted;
        }
        // The name is just noted here. The transaction can still fail, and a file deleted now
        // could not be brought back with its row.
        if (row.audio_file) dropped_files.push_back(*row.audio_file);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ParagraphSyncEntry& entry = entries[i];
        // The position in the document becomes the sort order, counted from zero: the third entry
        // gets 2.
        const auto order = static_cast<std::int32_t>(i);
        const auto existing = rows->find(entry.paragraph_id);
        auto applied =
            existing == rows->end()
                ? db.execute(
                      "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, "
                      "text_hash, status, sort_order, created_at, updated_at) VALUES (?1, ?2, "
                      "?3, ?4, ?5, 'pending', ?6, ?7, ?7)",
                      uuid_v4(), project_id, file_path, entry.paragraph_id, entry.text_hash, order,
                      now)
                : sync_existing(db, project_id, file_path, entry, existing->second, order, now);
        // The first failed statement ends the sync; the caller then returns without committing.
        if (!applied) return applied;
    }
    // Queried after the deletes, so the dropped rows no longer count as users of their files. It
    // spans the whole project because a row of another document may name the same file.
    const auto in_use = audio_paths(
        project_id,
        audio_names(db, "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1",
                    project_id));
    for (std::string& name : dropped_files) {
        // Compared as resolved paths, not as stored names, so two names that lead to the same file
        // count as one.
        if (!in_use.contains(paths::project_audio_file_path(project_id, name))) {
            orphaned.push_back(std::move(name));
        }
    }
    return {};
}

// Sets one column and the update time of a single paragraph. The column name is formatted into the
// SQL because a placeholder can stand for a value but not for an identifier; it must stay a
// literal chosen in this code, as both callers have it, and never come from input. The value
// itself is bound.
template <class Value>
KindedResult<void> update_column(std::string_view column, std::string_view project_id,
                                 std::string_view file_path, std::string_view paragraph_id,
                                 const Value& value, const Clock& clock) {
    auto db = open_audio_db(project_id);
    if (!db) return std::unexpected(display_rejection(db.error()));
    if (auto updated = db->execute(
            fmt::format("UPDATE paragraph_audio SET {} = ?4, updated_at = ?5 WHERE project_id = "
                        "?1 AND file_path = ?2 AND paragraph_id = ?3",
                        column),
            project_id, file_path, paragraph_id, value, now_text(clock));
        !updated) {
        return std::unexpected(Rejection::sqlite_words(updated.error()));
    }
    return {};
}

}  // namespace

sqlite::SqlResult<ParagraphAudio> paragraph_audio_from_row(const sqlite::Statement& row) {
    RowReader read(row);
    // Braced initializers run from top to bottom, so the error kept is the one at the lowest
    // position: if columns 4 and 15 are both wrong, the message names text_hash.
    ParagraphAudio audio{
        .id = read.text(0),
        .project_id = read.text(1),
        .file_path = read.text(2),
        .paragraph_id = read.text(3),
        .text_hash = read.text(4),
        .status = read.text(5),
        .speaker_id = read.optional_text(6),
        .audio_file_path = read.optional_text(7),
        .file_size = read.optional_integer(8),
        .duration_secs = read.optional_real(9),
        .word_timings = read.optional_text(10),
        .error_message = read.optional_text(11),
        .rendered_at = read.optional_text(12),
        .pause_after_secs = read.optional_real(13),
        .override_text = read.optional_text(14),
        .sort_order = read.int32(15),
        .created_at = read.text(16),
        .updated_at = read.text(17),
    };
    if (read.error()) return std::unexpected(*read.error());
    // Done after the error check, since a mismatched project_id would have been read as an empty
    // string. The database keeps the stored name; the full path exists only in the returned
    // record, and a NULL stays empty.
    if (audio.audio_file_path) {
        audio.audio_file_path = utf8::to_lossy(
            paths::project_audio_file_path(audio.project_id, *audio.audio_file_path).string());
    }
    return audio;
}

Result<std::vector<ParagraphAudio>> query_paragraph_audio(std::string_view project_id,
                                                          std::string_view file_path) {
    auto db = TRY(open_audio_db(project_id));
    auto statement =
        TRY(db.prepare(fmt::format("SELECT {} FROM paragraph_audio WHERE project_id = ?1 AND "
                                   "file_path = ?2 ORDER BY sort_order ASC",
                                   PARAGRAPH_AUDIO_COLUMNS)));
    TRY(statement.bind_all(project_id, file_path));
    std::vector<ParagraphAudio> rows;
    for (;;) {
        const sqlite::Step step = TRY(statement.step());
        if (step == sqlite::Step::Done) return rows;
        // One row that cannot be read fails the whole query, and the rows collected before it are
        // discarded.
        auto audio = TRY(paragraph_audio_from_row(statement));
        rows.push_back(std::move(audio));
    }
}

KindedResult<std::vector<ParagraphAudio>> sync_paragraph_audio(
    std::string_view project_id, std::string_view file_path,
    std::span<const ParagraphSyncEntry> entries, const Clock& clock) {
    {
        // The connection and the transaction live in this block, so both are gone before
        // query_paragraph_audio opens a connection of its own.
        auto db = open_audio_db(project_id);
        if (!db) return std::unexpected(display_rejection(db.error()));
        const std::string now = now_text(clock);
        // An immediate transaction takes the write lock at the start. No other writer can then
        // change the rows between the read in apply_sync and the updates based on it.
        auto transaction = sqlite::Transaction::begin_immediate(*db);
        if (!transaction) return std::unexpected(Rejection::sqlite_words(transaction.error()));
        std::vector<std::string> orphaned;
        if (auto applied = apply_sync(*db, project_id, file_path, entries, now, orphaned);
            !applied) {
            return std::unexpected(Rejection::sqlite_words(applied.error()));
        }
        if (auto committed = transaction->commit(); !committed) {
            return std::unexpected(Rejection::sqlite_words(committed.error()));
        }
        // Waiting for the commit means a failed sync never leaves rows naming files that it
        // deleted; a removal that fails costs no more than a stray file. The in-use set is empty
        // because apply_sync has already left out the names still needed.
        for (const std::string& name : orphaned) remove_narration_files(project_id, name, {});
    }
    auto rows = query_paragraph_audio(project_id, file_path);
    // By now the sync is committed, so an error from this read does not mean that the changes were
    // undone.
    if (!rows) return std::unexpected(display_rejection(rows.error()));
    return std::move(*rows);
}

KindedResult<void> update_pause_after(std::string_view project_id, std::string_view file_path,
                                      std::string_view paragraph_id, std::optional<double> seconds,
                                      const Clock& clock) {
    return update_column("pause_after_secs", project_id, file_path, paragraph_id, seconds, clock);
}

// Leaves status and text_hash as they are, so a "rendered" row stays "rendered". The stored
// override matters to a later sync: if the hash changes, it makes the row "stale" instead of
// "pending".
KindedResult<void> update_paragraph_text(std::string_view project_id, std::string_view file_path,
                                         std::string_view paragraph_id,
                                         const std::optional<std::string>& override_text,
                                         const Clock& clock) {
    return update_column("override_text", project_id, file_path, paragraph_id, override_text,
                         clock);
}

Result<void> reset_paragraph_audio(std::string_view project_id, std::string_view paragraph_id,
                                   std::string_view file_path, const Clock& clock) {
    auto db = TRY(open_audio_db(project_id));
    const std::string now = now_text(clock);
    // Read first, because the update below sets audio_file_path to NULL and the name would be
    // lost.
    const auto names = audio_names(
        db,
        "SELECT audio_file_path FROM paragraph_audio WHERE project_id = ?1 AND paragraph_id = ?2 "
        "AND file_path = ?3",
        project_id, paragraph_id, file_path);
    // Empty when the row is missing or has no audio; the update still runs, and still clears an
    // old error message.
    if (!names.empty()) {
        // The NOT covers both keys together. Resetting p1 of one document therefore still counts
        // p2 of the same document and p1 of a duplicate as users of the file.
        const auto in_use = audio_paths(
            project_id, audio_names(db,
                                    "SELECT audio_file_path FROM paragraph_audio WHERE project_id "
                                    "= ?1 AND NOT (paragraph_id = ?2 AND file_path = ?3)",
                                    project_id, paragraph_id, file_path));
        remove_narration_files(project_id, names.front(), in_use);
    }
    TRY(db.execute(
        "UPDATE paragraph_audio SET status = 'pending', audio_file_path = NULL, file_size = NULL, "
        "duration_secs = NULL, word_timings = NULL, error_message = NULL, rendered_at = NULL, "
        "updated_at = ?4 WHERE project_id = ?1 AND paragraph_id = ?2 AND file_path = ?3",
        project_id, paragraph_id, file_path, now));
    return {};
}

void record_paragraph_failure(std::string_view project_id, std::string_view file_path,
                              std::string_view paragraph_id, std::string_view message,
                              const Clock& clock) {
    auto db = open_audio_db(project_id);
    if (!db) {
        // The narration's own message is logged beside the database error, since it could not be
        // stored in the row.
        log::write(log::Level::Warn, LOG_TARGET,
                   "could not open the project db to record a paragraph failure",
                   {{"message", message}, {"error", db.error().display()}});
        return;
    }
    // The file columns are left alone, so audio from an earlier narration stays attached to a row
    // in "error" until a reset or a sync deals with it.
    if (auto updated = db->execute(
            "UPDATE paragraph_audio SET status = 'error', error_message = ?4, updated_at = ?5 "
            "WHERE project_id = ?1 AND file_path = ?2 AND paragraph_id = ?3",
            project_id, file_path, paragraph_id, message, now_text(clock));
        !updated) {
        log::write(log::Level::Warn, LOG_TARGET, "could not record a paragraph failure",
                   {{"message", message}, {"error", updated.error().message}});
    }
}

}  // namespace tolvane::audio
