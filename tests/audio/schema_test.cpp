/*
 * Checks that opening a project's database for audio adds the narration's tables, columns and
 * indexes, both to a new database and to one with an older speakers table. The fixture creates a
 * bare project in a temporary data folder with the project's own tables. A raw connection then
 * inspects or prepares that file without adding anything by itself, and is closed at the end of
 * its block before open_audio_db opens the same file. What the opening leaves is read back through
 * SQLite's own catalogue and compared with one shared map of column names, so new and upgraded
 * speakers tables are held to the same order.
 */
#include "audio/schema.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_db.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/sql_texts.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

using tolvane::testing::column_texts;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

// Column names of the narration's tables in a new database, in their physical
// order: the create statement's columns, then the added ones in script order.
const std::map<std::string, std::vector<std::string>>& expected_tables() {
    // Compared as vectors, so the order counts. SQLite's ALTER TABLE ADD COLUMN appends, so a
    // column added that way belongs at the end of its list, as color and those after it follow
    // updated_at.
    static const std::map<std::string, std::vector<std::string>> tables = {
        {"speakers",
         {"id",
          "project_id",
          "name",
          "voice",
          "exaggeration",
          "cfg_weight",
          "speed",
          "chunk_size",
          "gpu_only",
          "created_at",
          "updated_at",
          "color",
          "mix_voice",
          "mix_ratio",
          "ref_audio_path",
          "fx_reverb_preset",
          "fx_reverb_mix",
          "fx_presence_db",
          "fx_normalize",
          "fx_trim_silence"}},
        {"audio_files",
         {"id", "project_id", "speaker_id", "prompt_text", "file_path", "file_size",
          "duration_secs", "format", "created_at", "speaker_name", "voice", "exaggeration",
          "cfg_weight", "speed", "mix_voice", "mix_ratio"}},
        {"paragraph_audio",
         {"id", "project_id", "file_path", "paragraph_id", "text_hash", "status", "speaker_id",
          "audio_file_path", "file_size", "duration_secs", "word_timings", "error_message",
          "rendered_at", "created_at", "updated_at", "pause_after_secs", "override_text",
          "sort_order"}},
    };
    return tables;
}

class AudioSchema : public ::testing::Test {
protected:
    // A project whose database holds the project's own tables only, as
    // project creation leaves it.
    void SetUp() override {
        // The members are initialised before SetUp runs, so TOLVANE_DATA_DIR already names the
        // temporary folder when the project is created.
        tolvane::testing::make_bare_project(id);
        ASSERT_TRUE(project::init_project_db(id));
    }
    sqlite::Connection raw_connection() {
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        return std::move(*db);
    }

    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    const std::string id = "p1";
};

TEST_F(AudioSchema, TheFirstOpeningAddsEveryTableColumnAndIndex) {
    {
        auto before = raw_connection();
        EXPECT_EQ(column_texts(before, "SELECT name FROM sqlite_master WHERE name = 'speakers'"),
                  std::vector<std::string>{});
    }
    auto db = open_audio_db(id);
    ASSERT_TRUE(db) << db.error().display();
    for (const auto& [table, columns] : expected_tables()) {
        EXPECT_EQ(column_texts(*db, "SELECT name FROM pragma_table_info(?1)", table), columns)
            << table;
    }
    // Asks by name, so the indexes SQLite makes itself for primary keys do not disturb the count.
    const auto indexes =
        column_texts(*db,
                     "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN "
                     "('idx_speakers_project_id', 'idx_audio_files_project_id', "
                     "'idx_audio_files_speaker_id', 'idx_paragraph_audio_file')");
    EXPECT_EQ(indexes.size(), 4u);
}

// A speakers table from before the mix and effect settings: the opening adds
// them, null for the row already there.
TEST_F(AudioSchema, AnOldSpeakersTableGainsItsMissingColumns) {
    {
        auto db = raw_connection();
        // Eleven columns, ending at updated_at; the opening has to append the other nine, from
        // color to fx_trim_silence.
        ASSERT_TRUE(db.exec(R"sql(
            CREATE TABLE speakers (
                id TEXT PRIMARY KEY, project_id TEXT NOT NULL, name TEXT NOT NULL,
                voice TEXT, exaggeration REAL, cfg_weight REAL, speed REAL, chunk_size INTEGER,
                gpu_only INTEGER, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
            INSERT INTO speakers (id, project_id, name, created_at, updated_at)
                VALUES ('s1', 'p1', 'Mara', 'x', 'x');
        )sql"));
    }
    auto db = open_audio_db(id);
    ASSERT_TRUE(db) << db.error().display();
    EXPECT_EQ(column_texts(*db, "SELECT name FROM pragma_table_info('speakers')"),
              expected_tables().at("speakers"));
    // In SQLite, || with a null operand gives null, so without ifnull the whole text would be lost
    // and not just the empty column.
    EXPECT_EQ(column_texts(*db,
                           "SELECT name || '|' || ifnull(mix_voice, 'null') || '|' || "
                           "ifnull(fx_trim_silence, 'null') FROM speakers"),
              std::vector<std::string>{"Mara|null|null"});
}

}  // namespace
}  // namespace tolvane::audio
