#pragma once
// What the audiobook export and the tool bridge read of the paragraph_audio
// rows: the documents that have rows, a document's rows as tracks and the
// rendered ones among them, and the rows a fresh sidecar would orphan.
//
// Errors: DatabaseError with SQLite's text, or the row reader's refusal by
// column index when a stored value has another type; opening the database
// fails as project::open_project_db does. Reads only.
// Threads: any; the connection is the caller's unless a function opens its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_db.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::audio {

// The file paths of the project's documents that have rows, each once, in no
// particular order.
Result<std::vector<std::string>> narrated_documents(AudioDb& db, std::string_view project_id);

struct NarratedTrack {
    std::string paragraph_id;
    std::optional<std::string> audio_file;  // as stored, in the project's audio folder
    std::optional<double> duration_secs;
    std::string status;
    std::optional<double> pause_after_secs;
};

// Every row of the document, whatever its status, by sort order.
Result<std::vector<NarratedTrack>> narrated_tracks(AudioDb& db, std::string_view project_id,
                                                   std::string_view file_path);

struct RenderedTrack {
    std::string audio_file;  // as stored, in the project's audio folder
    std::optional<double> pause_after_secs;
};

// The document's rendered rows that name a file, by sort order.
Result<std::vector<RenderedTrack>> rendered_tracks(AudioDb& db, std::string_view project_id,
                                                   std::string_view file_path);

// The paragraph ids of the document's rows that hold an audio file, an
// override text or a pause, by sort order and then age; on a connection of
// its own.
Result<std::vector<std::string>> paragraphs_holding_narration(std::string_view project_id,
                                                              std::string_view file_path);

}  // namespace tolvane::audio
