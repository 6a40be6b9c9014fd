#include "export_audio/audio_manifest.hpp"

#include <optional>
#include <string>

#include "export_audio/document_names.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/utf8.hpp"
#include "project/project_db.hpp"

namespace tolvane::export_::audio {
namespace {

using sqlite::RefusalWording;
using sqlite::RowReader;

constexpr std::string_view DOCUMENTS_SQL =
    "SELECT DISTINCT pa.file_path, fm.chapter_name, fm.chapter_order\n"
    "         FROM paragraph_audio pa\n"
    "         LEFT JOIN file_metadata fm ON fm.project_id = pa.project_id AND fm.file_path = "
    "pa.file_path\n"
    "         WHERE pa.project_id = ?1\n"
    "         ORDER BY COALESCE(fm.chapter_order, 0) ASC, pa.file_path ASC";

constexpr std::string_view TRACKS_SQL =
    "SELECT paragraph_id, audio_file_path, duration_secs, status, pause_after_secs\n"
    "             FROM paragraph_audio\n"
    "             WHERE project_id = ?1 AND file_path = ?2\n"
    "             ORDER BY sort_order ASC";

struct Document {
    std::string file_path;
    std::optional<std::string> chapter_name;
    std::optional<std::int32_t> chapter_order;
};

Result<std::vector<Document>> narrated_documents(sqlite::Connection& db,
                                                 std::string_view project_id) {
    auto statement = TRY(db.prepare(DOCUMENTS_SQL));
    TRY(statement.bind_all(project_id));
    std::vector<Document> documents;
    while (TRY(statement.step()) == sqlite::Step::Row) {
        RowReader read(statement, RefusalWording::ByIndex);
        Document document;
        document.file_path = TRY(read.text());
        document.chapter_name = TRY(read.optional_text());
        document.chapter_order = TRY(read.optional_int32());
        documents.push_back(std::move(document));
    }
    return documents;
}

Result<ExportableTrack> track_from_row(const sqlite::Statement& row, std::string_view project_id) {
    RowReader read(row, RefusalWording::ByIndex);
    ExportableTrack track;
    track.paragraph_id = TRY(read.text());
    if (const auto stored = TRY(read.optional_text())) {
        track.audio_file_path =
            utf8::to_lossy(paths::project_audio_file_path(project_id, *stored).native());
    }
    track.duration_secs = TRY(read.optional_number());
    track.status = TRY(read.text());
    track.pause_after_secs = TRY(read.optional_number());
    return track;
}

Result<ExportableFile> exportable_file(sqlite::Statement& tracks, std::string_view project_id,
                                       Document document) {
    TRY(tracks.reset());
    TRY(tracks.bind_all(project_id, document.file_path));
    ExportableFile file;
    while (TRY(tracks.step()) == sqlite::Step::Row) {
        ExportableTrack track = TRY(track_from_row(tracks, project_id));
        file.total_duration_secs += track.duration_secs.value_or(0);
        if (track.status == "rendered" && track.audio_file_path) ++file.track_count;
        file.tracks.push_back(std::move(track));
    }
    file.file_name = document_file_name(document.file_path).value_or(document.file_path);
    file.chapter_name = document.chapter_name
                            ? std::move(*document.chapter_name)
                            : document_file_stem(document.file_path).value_or(file.file_name);
    file.chapter_order = document.chapter_order.value_or(0);
    file.has_audio = file.track_count > 0;
    file.file_path = std::move(document.file_path);
    return file;
}

}  // namespace

Result<std::vector<ExportableFile>> get_export_audio_manifest(std::string_view project_id) {
    auto db = TRY(project::open_project_db(project_id));
    std::vector<Document> documents = TRY(narrated_documents(db, project_id));
    // One statement for every document, bound afresh each time.
    auto tracks = TRY(db.prepare(TRACKS_SQL));
    std::vector<ExportableFile> files;
    files.reserve(documents.size());
    for (Document& document : documents) {
        files.push_back(TRY(exportable_file(tracks, project_id, std::move(document))));
    }
    return files;
}

}  // namespace tolvane::export_::audio
