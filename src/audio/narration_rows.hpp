#pragma once
// The paragraph_audio rows of one narration, on the caller's connection: the
// claim that starts it, the record of its finished file and the row read back
// afterwards; and every file name a project's rows hold.
//
// Errors: SQLite's message alone, and "no rows returned" when the row is not
// there; the narration reports them as they are.
// Threads: the connection's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_db.hpp"
#include "audio/input_records.hpp"
#include "audio/records.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::audio {

struct ClaimedParagraph {
    std::string id;
    // The final file the row named before this narration.
    std::optional<std::string> previous_file;
};

// The row, made when missing, goes to "rendering" with this narration's hash
// and speaker and loses its error; `now` is its updated_at (and created_at
// when made).
TextResult<ClaimedParagraph> claim_paragraph(AudioDb& db, const GenerateParagraphTtsInput& input,
                                             std::string_view now);

struct RenderedNarration {
    std::string file_name;  // in the project's audio folder
    std::int64_t size = 0;
    std::optional<double> duration_secs;
    std::optional<std::string> note;  // kept as the row's error_message
};

// The row becomes "rendered" with the file, at `now`; the narrated text
// becomes its override text unless it has one.
TextResult<void> record_rendered(AudioDb& db, const GenerateParagraphTtsInput& input,
                                 const RenderedNarration& rendered, std::string_view now);

TextResult<ParagraphAudio> read_paragraph(AudioDb& db, const GenerateParagraphTtsInput& input);

// The non-null file names of every row of the project; none when the query
// fails.
std::vector<std::string> project_narration_files(AudioDb& db, std::string_view project_id);

}  // namespace tolvane::audio
