// The start-up sweep over everything an ended process left: an export's work
// folder, a still left generating, a narration left rendering and a project
// whose removal stopped half way.

#include "app/interrupted_work.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/audio_db.hpp"
#include "infra/paths.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"
#include "storyboard/interrupted_renders.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app {
namespace {

namespace fs = std::filesystem;

TEST(InterruptedWork, TheStartUpSweepEndsWhatAnEndedProcessLeft) {
    const testing::TempDir data;
    const testing::ScopedEnv data_dir("TOLVANE_DATA_DIR", data.path().string());
    const testing::ScopedEnv tmpdir("TMPDIR", (data / "tmp").string());
    const fs::path work = data / "tmp" / ("tolvane-audio-export-" + uuid_v4());
    testing::write_file(work / "concat.wav", "RIFF");
    const fs::path removal = data / (".removing-" + uuid_v4());
    testing::write_file(removal / "chapters" / "one.md", "text");
    testing::make_bare_project("p1");
    ASSERT_TRUE(project::init_project_db("p1"));
    ASSERT_TRUE(audio::open_audio_db("p1"));  // the narration's tables, beside the storyboard's
    {
        auto db = storyboard::open_storyboard_db("p1");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at) VALUES ('s1', 'p1', 'a.md', 'a', 'b', "
            "'2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');"
            "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, "
            "created_at) VALUES ('g1', 's1', 'p1', 'generating', '2024-01-01T00:00:00Z');"
            "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "status, sort_order, created_at, updated_at) VALUES ('n1', 'p1', 'a.md', 'a', 'h', "
            "'rendering', 0, '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');"));
    }

    sweep_interrupted_work(std::chrono::system_clock::now(), data / "app");

    auto db = storyboard::open_storyboard_db("p1");
    ASSERT_TRUE(db);
    const auto status = [&](std::string_view sql) {
        auto select = db->prepare(sql);
        EXPECT_TRUE(select && select->step() == sqlite::Step::Row);
        return select ? select->column_text(0) : std::string();
    };
    EXPECT_EQ(status("SELECT status || ':' || error_message FROM storyboard_shot_generations"),
              "error:" + std::string(storyboard::INTERRUPTED_MESSAGE));
    EXPECT_EQ(status("SELECT status FROM paragraph_audio"), "pending");
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(removal));
    EXPECT_TRUE(fs::exists(paths::project_db_path("p1")));
}

}  // namespace
}  // namespace tolvane::app
