/*
 * Builds the list of a project's narrated documents, each with its tracks and totals, from the
 * project's audio database. The public function opens the database, gathers the documents with
 * their chapter placing, sorts them, then turns each into an ExportableFile by reading its tracks.
 * Errors pass straight up through TRY, so one failed query fails the whole list and no partial one
 * is returned.
 */
#include "export_audio/audio_manifest.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "audio/audio_db.hpp"
#include "audio/narrated_tracks.hpp"
#include "export_audio/document_names.hpp"
#include "infra/paths.hpp"
#include "infra/utf8.hpp"
#include "project/chapters.hpp"

namespace tolvane::export_::audio {
namespace {

using tolvane::audio::NarratedTrack;

struct Document {
    std::string file_path;
    project::ChapterPlacing chapter;
};

// In chapter order: a missing order counts as 0, ties by file path in byte order.
Result<std::vector<Document>> documents_in_chapter_order(tolvane::audio::AudioDb& db,
                                                         std::string_view project_id) {
    std::vector<Document> documents;
    for (std::string& path : TRY(tolvane::audio::narrated_documents(db, project_id))) {
        project::ChapterPlacing chapter = TRY(project::chapter_placing(db, project_id, path));
        documents.push_back({std::move(path), std::move(chapter)});
    }
    // The path decides ties because std::sort does not keep equal elements in their earlier order.
    // With b.md unplaced, a.md at 0 and c.md at 1, the result is a.md, b.md, c.md.
    std::ranges::sort(documents, [](const Document& a, const Document& b) {
        return std::pair(a.chapter.order.value_or(0), std::string_view(a.file_path)) <
               std::pair(b.chapter.order.value_or(0), std::string_view(b.file_path));
    });
    return documents;
}

ExportableTrack exportable_track(NarratedTrack row, std::string_view project_id) {
    ExportableTrack track;
    track.paragraph_id = std::move(row.paragraph_id);
    // A row without an audio file still becomes a track; its path stays absent, which keeps it out
    // of track_count.
    if (row.audio_file) {
        track.audio_file_path =
            utf8::to_lossy(paths::project_audio_file_path(project_id, *row.audio_file).native());
    }
    track.duration_secs = row.duration_secs;
    track.status = std::move(row.status);
    track.pause_after_secs = row.pause_after_secs;
    return track;
}

Result<ExportableFile> exportable_file(tolvane::audio::AudioDb& db, std::string_view project_id,
                                       Document document) {
    ExportableFile file;
    for (NarratedTrack& row :
         TRY(tolvane::audio::narrated_tracks(db, project_id, document.file_path))) {
        ExportableTrack track = exportable_track(std::move(row), project_id);
        // The total takes in each track with a duration, whatever its status, and leaves out
        // pauses. A rendered track of 2.0 s with a file and another of 3.0 s with a different
        // status give a total of 5.0 but a track_count of 1.
        file.total_duration_secs += track.duration_secs.value_or(0);
        if (track.status == "rendered" && track.audio_file_path) ++file.track_count;
        file.tracks.push_back(std::move(track));
    }
    // Falls back to the whole path when no file name can be taken from it. This must come before
    // chapter_name, which uses file_name as its own last resort.
    file.file_name = document_file_name(document.file_path).value_or(document.file_path);
    file.chapter_name = document.chapter.name
                            ? std::move(*document.chapter.name)
                            : document_file_stem(document.file_path).value_or(file.file_name);
    // The same default as in the sort, so the order shown agrees with the position in the list.
    file.chapter_order = document.chapter.order.value_or(0);
    file.has_audio = file.track_count > 0;
    // Moved last, since the names above are still read from document.file_path.
    file.file_path = std::move(document.file_path);
    return file;
}

}  // namespace

Result<std::vector<ExportableFile>> get_export_audio_manifest(std::string_view project_id) {
    auto db = TRY(tolvane::audio::open_audio_db(project_id));
    std::vector<Document> documents = TRY(documents_in_chapter_order(db, project_id));
    std::vector<ExportableFile> files;
    files.reserve(documents.size());
    for (Document& document : documents) {
        // Keeps the sorted order; a document without a rendered track stays in the list with
        // has_audio false.
        files.push_back(TRY(exportable_file(db, project_id, std::move(document))));
    }
    return files;
}

}  // namespace tolvane::export_::audio
