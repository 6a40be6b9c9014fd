/*
 * Calls the paragraph audio commands by name with raw JSON arguments and checks the reply's text,
 * its ok flag and its error kind. A temporary data directory holds project "p1" with its database,
 * and the narration state's prewarm hook is swapped for a counter, so a test can see when a
 * command fires it.
 */
#include "audio_narration/commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "audio_narration/narration_state.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

class ParagraphCommands : public ::testing::Test {
protected:
    ParagraphCommands() {
        // Set before any command runs; the hook captures this, so it counts into the fixture of
        // the running test.
        m_state->start_codec_prewarm = [this] { ++m_prewarms; };
        m_managed.manage(m_state);
    }
    void SetUp() override {
        testing::make_bare_project("p1");
        ASSERT_TRUE(project::init_project_db("p1"));
    }
    testing::CommandReply call(std::string_view name, std::string arguments) {
        return testing::call_command(testing::command_named(narration::command_table(), name),
                                     std::move(arguments), m_managed);
    }

    // Must stay above m_env, whose initialiser reads this path; members are built in declaration
    // order.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    std::shared_ptr<NarrationState> m_state = std::make_shared<NarrationState>();
    ManagedState m_managed;
    int m_prewarms = 0;
};

TEST_F(ParagraphCommands, ListingStartsThePrewarmEvenWhenTheReadFails) {
    auto listed = call("list_paragraph_audio", R"({"projectId":"p1","filePath":"doc.md"})");
    EXPECT_TRUE(listed.ok) << listed.text;
    EXPECT_EQ(listed.text, "[]");
    auto missing = call("list_paragraph_audio", R"({"projectId":"nope","filePath":"doc.md"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "Not found: Project database not found for 'nope'");
    EXPECT_EQ(missing.kind, ErrorKind::NotFound);
    // One listing succeeded and one failed, yet both count, so the prewarm does not depend on the
    // read.
    EXPECT_EQ(m_prewarms, 2);
}

TEST_F(ParagraphCommands, SyncThenDeleteThroughTheInterface) {
    // The "extra" key must not make the sync fail.
    auto synced =
        call("sync_paragraph_audio", R"({"projectId":"p1","filePath":"doc.md","paragraphs":[)"
                                     R"({"paragraphId":"p_a","textHash":"h1","extra":1}]})");
    ASSERT_TRUE(synced.ok) << synced.text;
    EXPECT_NE(synced.text.find(R"("paragraphId":"p_a")"), std::string::npos) << synced.text;
    EXPECT_NE(synced.text.find(R"("status":"pending")"), std::string::npos);

    auto paused = call("update_pause_after", R"({"projectId":"p1","filePath":"doc.md",)"
                                             R"("paragraphId":"p_a","pauseAfterSecs":null})");
    EXPECT_TRUE(paused.ok) << paused.text;
    // Names a project without a database, so this covers the error reply; p_a in p1 is untouched.
    auto deleted = call("delete_paragraph_audio",
                        R"({"projectId":"nope","paragraphId":"p_a","filePath":"doc.md"})");
    EXPECT_FALSE(deleted.ok);
    EXPECT_EQ(deleted.text, "Not found: Project database not found for 'nope'");
    EXPECT_EQ(deleted.kind, ErrorKind::NotFound);
}

}  // namespace
}  // namespace tolvane::audio
