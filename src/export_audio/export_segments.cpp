/*
 * Builds the flat list of files and pauses that the join works through, and remembers for each
 * document the index at which its segments begin. After the join, chapter_marks turns those
 * indices into seconds. The two halves fit together only if the joined list has the same segments
 * in the same order as the collected one.
 */
#include "export_audio/export_segments.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "audio/audio_db.hpp"
#include "audio/narrated_tracks.hpp"
#include "export_audio/document_names.hpp"
#include "infra/paths.hpp"
#include "project/chapters.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;
using tolvane::audio::RenderedTrack;

// Tries the stored name, then the file stem, then the path as given, so a path such as ".." still
// gets a title.
std::string chapter_title(tolvane::audio::AudioDb& db, std::string_view project_id,
                          std::string_view file_path) {
    if (auto title = project::stored_chapter_name(db, project_id, file_path))
        return std::move(*title);
    return document_file_stem(file_path).value_or(std::string(file_path));
}

// Whether the file system can report on the path at all.
bool on_disk(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Result<void> add_narration(tolvane::audio::AudioDb& db, std::string_view project_id,
                           std::string_view file_path, std::vector<WavSegment>& segments) {
    for (RenderedTrack& track : TRY(tolvane::audio::rendered_tracks(db, project_id, file_path))) {
        fs::path audio = paths::project_audio_file_path(project_id, track.audio_file);
        // Leaving the file out also leaves out its pause, so no silence remains where the
        // narration is missing.
        if (!on_disk(audio)) continue;
        segments.emplace_back(WavFileSegment{std::move(audio)});
        // A missing, zero or negative pause adds no segment.
        if (track.pause_after_secs && *track.pause_after_secs > 0)
            segments.emplace_back(SilenceSegment{*track.pause_after_secs});
    }
    return {};
}

}  // namespace

Result<ExportSegments> collect_export_segments(std::string_view project_id,
                                               std::span<const std::string> file_paths) {
    auto db = TRY(tolvane::audio::open_audio_db(project_id));
    ExportSegments collected;
    for (const std::string& file_path : file_paths) {
        // The index is taken before the document's narration is added. If the first document gives
        // file, pause, file (0 to 2), the second begins at 3; a document that adds nothing shares
        // its index with the next one.
        collected.chapters.push_back({.title = chapter_title(db, project_id, file_path),
                                      .first_segment = collected.segments.size()});
        TRY(add_narration(db, project_id, file_path, collected.segments));
    }
    return collected;
}

std::vector<ChapterMark> chapter_marks(const ExportSegments& collected,
                                       const ConcatResult& joined) {
    std::vector<ChapterMark> marks;
    marks.reserve(collected.chapters.size());
    for (const PlannedChapter& chapter : collected.chapters) {
        // The index lies past the end when neither this document nor a later one added a segment;
        // such a chapter starts at the full duration.
        const double start = chapter.first_segment < joined.segment_starts.size()
                                 ? joined.segment_starts[chapter.first_segment].secs
                                 : joined.duration_secs;
        marks.push_back({.title = chapter.title, .start = start});
    }
    return marks;
}

}  // namespace tolvane::export_::audio
