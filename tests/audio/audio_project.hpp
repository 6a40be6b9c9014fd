/*
 * SetUp builds the project under a temporary directory that the environment variable names, so a
 * derived fixture with its own SetUp must call this one first. Each database helper opens its own
 * connection and closes it on return, holding nothing open while the tested code runs. Speakers go
 * in before the audio rows that refer to them.
 */
#pragma once
// A data directory of its own holding one project with a real, current
// database, for the speaker and audio-file tests, with raw row writers that
// bypass the code under test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "audio/audio_db.hpp"
#include "infra/clock.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio::testing {

class AudioProject : public ::testing::Test {
protected:
    static constexpr std::string_view PROJECT = "p1";

    void SetUp() override {
        tolvane::testing::make_bare_project(PROJECT);
        ASSERT_TRUE(project::init_project_db(PROJECT));
    }

    // Runs SQL with bound values on a fresh connection.
    template <class... Values>
    void sql(std::string_view statement, const Values&... values) {
        auto db = audio::open_audio_db(PROJECT);
        // An ASSERT leaves this helper alone: the failure is recorded, but the calling test goes
        // on.
        ASSERT_TRUE(db);
        auto done = db->execute(statement, values...);
        ASSERT_TRUE(done) << done.error().message;
    }
    void add_speaker(std::string_view id, std::string_view name) {
        sql("INSERT INTO speakers (id, project_id, name, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, 'x', 'x')",
            id, PROJECT, name);
    }
    void add_audio_row(std::string_view id, std::string_view speaker_id,
                       std::string_view stored_path, std::string_view created_at = "x") {
        // The path is stored as given, so tests can plant foreign or climbing paths. The size is
        // fixed at 4, whatever file exists.
        sql("INSERT INTO audio_files (id, project_id, speaker_id, prompt_text, file_path, "
            "file_size, created_at) VALUES (?1, ?2, ?3, 'said', ?4, 4, ?5)",
            id, PROJECT, speaker_id, stored_path, created_at);
    }
    std::int64_t count(std::string_view table) {
        auto db = audio::open_audio_db(PROJECT);
        // SQL cannot bind a table name as a value, so it is joined into the text.
        auto statement = db->prepare("SELECT COUNT(*) FROM " + std::string(table));
        // No count is -1, so a failed query cannot pass for an empty table.
        if (!statement || !statement->step()) return -1;
        return statement->column_int64(0);
    }
    static std::filesystem::path audio(std::string_view name) {
        return paths::project_audio_dir(PROJECT) / name;
    }

    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    ManualClock m_clock{Clock::WallTime{std::chrono::milliseconds(1'740'820'502'120)}};
};

}  // namespace tolvane::audio::testing
