#pragma once
// The narration state of a document's paragraphs: one paragraph_audio row per
// paragraph, in the project database, opened afresh by every operation.
//
// Statuses: "pending" (nothing rendered for the current text), "rendering"
// (a narration started), "rendered", "stale" (audio or an override text from
// an older text), "error" (the last narration failed; error_message says why).
//
// Errors: texts are either the display text of an AppError ("Not found:
// Project database not found for 'p1'", "Database error: ...") or the
// database's message alone, as each function says. record_paragraph_failure
// never fails; it logs (target "tts").
// Threads: any; the callers are the event-loop thread (the commands) and the
// narration task. Concurrent writers meet in SQLite's busy time-out.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/records.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::audio {

inline constexpr std::string_view PARAGRAPH_AUDIO_COLUMNS =
    "id, project_id, file_path, paragraph_id, text_hash, status, speaker_id, audio_file_path, "
    "file_size, duration_secs, word_timings, error_message, rendered_at, pause_after_secs, "
    "override_text, sort_order, created_at, updated_at";

// A row selected with PARAGRAPH_AUDIO_COLUMNS; audio_file_path becomes the
// full path in the project's audio folder. A column of the wrong storage type
// is an error naming the column.
sqlite::SqlResult<ParagraphAudio> paragraph_audio_from_row(const sqlite::Statement& row);

// The file's rows by sort_order; errors are AppErrors.
Result<std::vector<ParagraphAudio>> query_paragraph_audio(std::string_view project_id,
                                                          std::string_view file_path);

// Makes the file's rows match the document's paragraphs, in one transaction:
// new paragraphs get "pending" rows, a changed hash makes a row "stale" (it
// has audio or an override text) or "pending", a row left "rendering" with
// an unchanged hash goes back to "pending" or "stale", every row takes its
// entry's position; rows of paragraphs gone from the document are deleted,
// and after the commit so are their files (unless another row names them).
// Errors: the open's display text with its kind; SQLite's own words for the
// statements (nothing of the sync stays applied); the final read's display
// text with its kind.
KindedResult<std::vector<ParagraphAudio>> sync_paragraph_audio(
    std::string_view project_id, std::string_view file_path,
    std::span<const ParagraphSyncEntry> entries, const Clock& clock);

// Stores the value unchanged (null clears it); a missing row is no error.
// Errors: the open's display text with its kind; SQLite's words for the update,
// with no kind.
KindedResult<void> update_pause_after(std::string_view project_id, std::string_view file_path,
                                      std::string_view paragraph_id, std::optional<double> seconds,
                                      const Clock& clock);
KindedResult<void> update_paragraph_text(std::string_view project_id, std::string_view file_path,
                                         std::string_view paragraph_id,
                                         const std::optional<std::string>& override_text,
                                         const Clock& clock);

// Deletes the paragraph's files (not those another row still names) and
// sets the row back to "pending" without file data; hash, speaker, override
// text, pause and position stay. A missing row is no error.
Result<void> reset_paragraph_audio(std::string_view project_id, std::string_view paragraph_id,
                                   std::string_view file_path, const Clock& clock);

// Marks the row "error" with the message; a missing row changes nothing.
void record_paragraph_failure(std::string_view project_id, std::string_view file_path,
                              std::string_view paragraph_id, std::string_view message,
                              const Clock& clock);

}  // namespace tolvane::audio
