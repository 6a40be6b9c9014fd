// The start-up sweep over everything an ended process left: an export's work
// folder, a still left generating, a narration left rendering, a project
// whose removal stopped half way, and the files that nothing names.

#include "app/interrupted_work.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "audio/audio_db.hpp"
#include "infra/paths.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"
#include "storyboard/interrupted_renders.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/bare_project.hpp"
#include "support/file_times.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app {
namespace {

namespace fs = std::filesystem;

TEST(InterruptedWork, TheStartUpSweepEndsWhatAnEndedProcessLeft) {
    // Declared before the two guards so that it is destroyed after them: the variables stop
    // pointing into the folder before it is deleted.
    const testing::TempDir data;
    const testing::ScopedEnv data_dir("TOLVANE_DATA_DIR", data.path().string());
    // Points the temporary directory into the test's own folder, so the sweep cannot reach export
    // folders of other processes on the machine.
    const testing::ScopedEnv tmpdir("TMPDIR", (data / "tmp").string());
    // This folder and the half-removed project below are brand new when the sweep runs, and both
    // must still go. The five-minute wait tested further down does not hold for them.
    const fs::path work = data / "tmp" / ("tolvane-audio-export-" + uuid_v4());
    testing::write_file(work / "concat.wav", "RIFF");
    const fs::path removal = data / (".removing-" + uuid_v4());
    testing::write_file(removal / "chapters" / "one.md", "text");
    testing::make_bare_project("p1");
    ASSERT_TRUE(project::init_project_db("p1"));
    ASSERT_TRUE(audio::open_audio_db("p1"));  // the narration's tables, beside the storyboard's
    {
        // The inner block lets go of this handle before the sweep, which then opens the database
        // for itself as it would at start-up.
        auto db = storyboard::open_storyboard_db("p1");
        ASSERT_TRUE(db);
        // The shot is inserted first because the generation refers to it by its id. Both the
        // generation and the narration are left in the state of work under way.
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
    // Reads the first column of the first row. It uses EXPECT because ASSERT returns without a
    // value and cannot stand in a function that returns a string.
    const auto status = [&](std::string_view sql) {
        auto select = db->prepare(sql);
        EXPECT_TRUE(select && select->step() == sqlite::Step::Row);
        return select ? select->column_text(0) : std::string();
    };
    // In SQL, joining with NULL gives NULL, so a generation marked as failed but without a message
    // would not pass either.
    EXPECT_EQ(status("SELECT status || ':' || error_message FROM storyboard_shot_generations"),
              "error:" + std::string(storyboard::INTERRUPTED_MESSAGE));
    // Unlike the generation, which ends as an error, the narration goes back to waiting.
    EXPECT_EQ(status("SELECT status FROM paragraph_audio"), "pending");
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(fs::exists(removal));
    EXPECT_TRUE(fs::exists(paths::project_db_path("p1")));
}

// What a kill leaves that no row or record names: each goes once it has been
// left alone for five minutes, and stays until then.
struct Left {
    // The two differ only for a half-created project, where the leftover file lies inside the
    // folder that has to go as a whole.
    fs::path file;  // the file the kill left
    fs::path gone;  // what the sweep removes with it: the file, or its folder
};

// The place is a function because the paths depend on the data directory, which the fixture sets
// only when the test runs, long after the table was built.
struct Leftover {
    std::string name;
    std::function<Left(const fs::path& data)> where;
};

// Sets up a project with one finished narration row naming r1.wav, so that files the database
// names can be told from files that nothing names.
class InterruptedWorkLeftover : public ::testing::TestWithParam<Leftover> {
protected:
    void SetUp() override {
        testing::make_bare_project("p1");
        ASSERT_TRUE(project::init_project_db("p1"));
        auto db = audio::open_audio_db("p1");
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute(
            "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "status, sort_order, audio_file_path, created_at, updated_at) VALUES ('r1', 'p1', "
            "'a.md', 'a', 'h', 'ready', 0, 'r1.wav', '2024-01-01T00:00:00Z', "
            "'2024-01-01T00:00:00Z')"));
    }

    // Writes a file last modified `age` before m_now.
    void write_aged(const fs::path& path, std::chrono::seconds age) const {
        // The time is set after the write, since writing would move it back to the present.
        testing::write_file(path, "RIFF");
        testing::set_modification_time(path, m_now - age);
    }

    // The order of these members matters: the guards read m_data when they are built, and they are
    // destroyed before it.
    const testing::TempDir m_data;
    const testing::ScopedEnv m_data_dir{"TOLVANE_DATA_DIR", m_data.path().string()};
    const testing::ScopedEnv m_tmpdir{"TMPDIR", (m_data / "tmp").string()};
    // Read once and used both for the files' ages and as the sweep's idea of now, so the limit can
    // be tested to the second however slowly the test runs.
    const std::chrono::system_clock::time_point m_now = std::chrono::system_clock::now();
};

TEST_P(InterruptedWorkLeftover, GoesAfterFiveMinutesUntouched) {
    const Left left = GetParam().where(m_data.path());
    // The row's own file and its raw output are never leftovers.
    const fs::path named = paths::project_audio_file_path("p1", "r1.wav");
    // The row names only r1.wav; the raw file is kept because its name belongs to that one.
    const fs::path named_raw = paths::project_audio_file_path("p1", "r1.raw.wav");
    write_aged(named, std::chrono::hours(1));
    write_aged(named_raw, std::chrono::hours(1));

    // 4 * 60 + 59 is 299 seconds, one short of the limit of 300, so the file must stay.
    write_aged(left.file, std::chrono::seconds(4 * 60 + 59));
    sweep_interrupted_work(m_now, m_data / "app");
    EXPECT_TRUE(fs::exists(left.file)) << "removed before five minutes";

    // Writing the file again gives it an age of exactly 300 seconds, which shows that the limit
    // itself already counts as old enough.
    write_aged(left.file, std::chrono::minutes(5));
    sweep_interrupted_work(m_now, m_data / "app");
    EXPECT_FALSE(fs::exists(left.gone));
    EXPECT_TRUE(fs::exists(named));
    EXPECT_TRUE(fs::exists(named_raw));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InterruptedWorkLeftover,
    ::testing::Values(
        Leftover{"narration_raw_output",
                 [](const fs::path&) {
                     // No row names r2.wav, so its raw output is a leftover, while r1.raw.wav of
                     // the same age stays.
                     const fs::path raw = paths::project_audio_file_path("p1", "r2.raw.wav");
                     return Left{raw, raw};
                 }},
        Leftover{"narration_final_pass",
                 [](const fs::path&) {
                     // Even a narration that has its row does not protect its .part file: only the
                     // final and the raw file are kept.
                     const fs::path part = paths::project_audio_file_path("p1", "r1.part.wav");
                     return Left{part, part};
                 }},
        Leftover{"model_download",
                 [](const fs::path& data) {
                     const fs::path temporary = data / "app/ckpt/logit/model.gguf.tmp";
                     return Left{temporary, temporary};
                 }},
        Leftover{"half_created_project",
                 [](const fs::path&) {
                     // The folder holds nothing but the record's temporary file, so no
                     // project.json was ever put in place and the whole folder goes.
                     const fs::path folder = paths::project_dir(uuid_v4());
                     return Left{folder / ".studio" / ".project.json.tmp-a1b2c3d4e5f6", folder};
                 }}),
    [](const auto& param_info) { return param_info.param.name; });

// A folder that holds anything besides the record's temporary is the user's, however old.
TEST_F(InterruptedWorkLeftover, AFolderWithMoreInItStays) {
    // Differs from the half-created project above only by notes.md, and that one file must save
    // the folder together with the temporary file in it. This test has no parameter, so it must
    // not call GetParam.
    const fs::path folder = paths::project_dir(uuid_v4());
    write_aged(folder / ".studio" / ".project.json.tmp-a1b2c3d4e5f6", std::chrono::hours(1));
    write_aged(folder / "notes.md", std::chrono::hours(1));
    // A finished model has no .tmp ending and stays, although it is an hour old and lies where the
    // download's leftover would be swept.
    write_aged(m_data / "app/ckpt/logit/model.gguf", std::chrono::hours(1));
    sweep_interrupted_work(m_now, m_data / "app");
    EXPECT_TRUE(fs::exists(folder / ".studio" / ".project.json.tmp-a1b2c3d4e5f6"));
    EXPECT_TRUE(fs::exists(m_data / "app/ckpt/logit/model.gguf"));
}

}  // namespace
}  // namespace tolvane::app
