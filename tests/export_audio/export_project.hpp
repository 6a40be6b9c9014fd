#pragma once
// The audio suite's project with its own data directory and raw SQL writer,
// plus raw writers of narration rows, chapter rows and WAV files in the
// project's audio folder that bypass the code under test.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_project.hpp"

namespace tolvane::export_::audio::testing {

struct NarrationRow {
    std::string_view file_path;
    std::string_view paragraph_id;
    std::int64_t sort_order = 0;
    std::string_view status = "rendered";
    std::optional<std::string_view> audio;
    std::optional<double> duration;
    std::optional<double> pause;
};

class ExportProject : public tolvane::audio::testing::AudioProject {
protected:
    void add_row(const NarrationRow& row) {
        sql("INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "status, audio_file_path, duration_secs, pause_after_secs, sort_order, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, 'h', ?5, ?6, ?7, ?8, ?9, 'x', 'x')",
            std::string(row.file_path) + "#" + std::string(row.paragraph_id), PROJECT,
            row.file_path, row.paragraph_id, row.status, row.audio, row.duration, row.pause,
            row.sort_order);
    }

    void set_chapter(std::string_view file_path, std::optional<std::string_view> name,
                     std::optional<std::int64_t> order) {
        sql("INSERT INTO file_metadata (file_path, project_id, chapter_name, chapter_order, "
            "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, 'x', 'x')",
            file_path, PROJECT, name, order);
    }

    static void write_audio(std::string_view name, std::string_view bytes) {
        tolvane::testing::write_file(audio(name), bytes);
    }
};

}  // namespace tolvane::export_::audio::testing
