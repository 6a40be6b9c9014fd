#pragma once
// What the audiobook takes from the chosen documents, in the order given: one
// chapter per document (also a document without narration, or chosen twice)
// and its rendered narration files, each followed by its positive pause as
// silence. A narration file missing on disk is left out without notice.
//
// A chapter's start is read from the join, not from stored durations: it
// begins where its first segment begins in the joined audio.
//
// Errors: NotFound from open_audio_db; DatabaseError with SQLite's text when
// the narration rows cannot be read. A failed chapter-title lookup is no
// error: the title falls back to the file stem.
// Threads: any; one connection of its own.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export_audio/ffmetadata.hpp"
#include "export_audio/wav_concat.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::audio {

struct PlannedChapter {
    std::string title;
    // The index of its first segment; segments.size() when nothing follows it.
    std::size_t first_segment = 0;
};

struct ExportSegments {
    std::vector<WavSegment> segments;
    std::vector<PlannedChapter> chapters;
};

Result<ExportSegments> collect_export_segments(std::string_view project_id,
                                               std::span<const std::string> file_paths);

// Each chapter's start in the joined audio; a chapter with nothing after it
// begins at the end.
std::vector<ChapterMark> chapter_marks(const ExportSegments& collected, const ConcatResult& joined);

}  // namespace tolvane::export_::audio
