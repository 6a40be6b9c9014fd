#include "export_audio/export_segments.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "export_audio/document_names.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "project/project_db.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;
using sqlite::RefusalWording;
using sqlite::RowReader;

constexpr std::string_view TITLE_SQL =
    "SELECT chapter_name FROM file_metadata WHERE project_id = ?1 AND file_path = ?2";

constexpr std::string_view NARRATION_SQL =
    "SELECT audio_file_path, pause_after_secs\n"
    "             FROM paragraph_audio\n"
    "             WHERE project_id = ?1 AND file_path = ?2 AND status = 'rendered'\n"
    "             AND audio_file_path IS NOT NULL\n"
    "             ORDER BY sort_order ASC";

std::optional<std::string> stored_title(sqlite::Connection& db, std::string_view project_id,
                                        std::string_view file_path) {
    auto statement = db.prepare(TITLE_SQL);
    if (!statement || !statement->bind_all(project_id, file_path)) return std::nullopt;
    const auto step = statement->step();
    if (!step || *step != sqlite::Step::Row) return std::nullopt;
    RowReader read(*statement, RefusalWording::ByIndex);
    auto title = read.optional_text();
    return title ? std::move(*title) : std::nullopt;
}

std::string chapter_title(sqlite::Connection& db, std::string_view project_id,
                          std::string_view file_path) {
    if (auto title = stored_title(db, project_id, file_path)) return std::move(*title);
    return document_file_stem(file_path).value_or(std::string(file_path));
}

// Whether the file system can report on the path at all.
bool on_disk(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

Result<void> add_narration(sqlite::Connection& db, std::string_view project_id,
                           std::string_view file_path, std::vector<WavSegment>& segments) {
    auto statement = TRY(db.prepare(NARRATION_SQL));
    TRY(statement.bind_all(project_id, file_path));
    while (TRY(statement.step()) == sqlite::Step::Row) {
        RowReader read(statement, RefusalWording::ByIndex);
        const std::string stored = TRY(read.text());
        const std::optional<double> pause = TRY(read.optional_number());
        fs::path audio = paths::project_audio_file_path(project_id, stored);
        if (!on_disk(audio)) continue;
        segments.emplace_back(WavFileSegment{std::move(audio)});
        if (pause && *pause > 0) segments.emplace_back(SilenceSegment{*pause});
    }
    return {};
}

}  // namespace

Result<ExportSegments> collect_export_segments(std::string_view project_id,
                                               std::span<const std::string> file_paths) {
    auto db = TRY(project::open_project_db(project_id));
    ExportSegments collected;
    for (const std::string& file_path : file_paths) {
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
        const double start = chapter.first_segment < joined.segment_starts.size()
                                 ? joined.segment_starts[chapter.first_segment].secs
                                 : joined.duration_secs;
        marks.push_back({.title = chapter.title, .start = start});
    }
    return marks;
}

}  // namespace tolvane::export_::audio
