// The commands through their declarations, as the dispatcher calls them:
// records on success, the AppError's display text on failure; the runs with
// the generation services injected from managed state.

#include "imagegen/commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "imagegen_fixture.hpp"
#include "infra/runtime.hpp"
#include "promptkit_assets.hpp"
#include "services_fixture.hpp"
#include "support/command_call.hpp"

namespace tolvane::imagegen {
namespace {

using nlohmann::json;
using Commands = ImagegenTest;

// Finds the command by name in the table and hands it its arguments as JSON text, the form the
// dispatcher uses. The default empty state suits commands that need no generation services.
testing::CommandReply call(std::string_view name, const json& arguments,
                           const ManagedState& state = {}) {
    return testing::call_command(testing::command_named(command_table(), name), arguments.dump(),
                                 state);
}

TEST_F(Commands, StillCommandsAnswerRecordsOrDisplayText) {
    insert_still("g1", "rendered", "2024-01-01T00:00:00Z", "png");
    const auto listed = call("list_shot_generations", {{"projectId", id}, {"shotId", shot}});
    ASSERT_TRUE(listed.ok) << listed.text;
    const json rows = json::parse(listed.text);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0]["imagePath"], "g1.png");
    EXPECT_EQ(rows[0]["refsUsed"], 0);
    // An unknown file size is left out of the record altogether; a null value would still count as
    // contained.
    EXPECT_FALSE(rows[0].contains("fileSize"));

    const auto missing = call("read_shot_generation", {{"projectId", id}, {"generationId", "x"}});
    EXPECT_FALSE(missing.ok);
    // An unknown id surfaces as the database's own message behind the error's prefix, not as an
    // empty record.
    EXPECT_EQ(missing.text, "Database error: Query returned no rows");
    const auto deleted =
        call("delete_shot_generation", {{"projectId", id}, {"generationId", "g1"}});
    EXPECT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_generations"), "0");
}

// Adds managed generation services to the still fixture, for the commands that render.
class GenerationCommands : public ImagegenTest {
protected:
    void SetUp() override {
        ImagegenTest::SetUp();
        m_env.start();
        // The command takes its services from this state, so they must be managed before the first
        // call that passes m_state.
        m_state.manage(std::make_shared<GenerationServices>(m_env.services()));
    }
    void TearDown() override { m_env.stop(); }

    // Declared before m_state so that it is destroyed after it, and the managed copy of the
    // services goes first.
    CloudServices m_env;
    ManagedState m_state;
};

TEST_F(GenerationCommands, TheShotStillAnswersItsRowOrOnlyTheDisplayText) {
    const auto rendered = call(
        "generate_shot_image",
        {{"input", {{"projectId", id}, {"shotId", shot}, {"prompt", "a red door"}, {"seed", 5}}}},
        m_state);
    ASSERT_TRUE(rendered.ok) << rendered.text;
    const json row = json::parse(rendered.text);
    EXPECT_EQ(row["status"], "rendered");
    EXPECT_EQ(row["seedUsed"], 5);
    // The id in the answer is the id of the stored row, so a caller can use it to read or delete
    // the still.
    EXPECT_EQ(scalar("SELECT id FROM storyboard_shot_generations"), row["id"]);

    // A failure for want of a route answers the same text as any other.
    {
        // The braces end the connection's scope before the command starts its own work on the
        // database.
        auto connection = db();
        plant_compilable_shot(connection, id, shot);
    }
    // The prompt is empty as well, yet the refusal speaks of the route: a compiled shot is not
    // turned away for its blank prompt.
    const auto refused = call(
        "generate_shot_image",
        {{"input", {{"projectId", id}, {"shotId", shot}, {"prompt", ""}, {"promptkit", true}}}},
        m_state);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text,
              "Invalid input: Compiled shots render on your ComfyUI — switch the backend to "
              "ComfyUI, or turn this shot back to Freeform.");
    // The reply is counted as well as read, so a command that answered twice would fail here.
    EXPECT_EQ(refused.count, 1);
}

// The clip answers later, once, on the same road as the still.
TEST_F(GenerationCommands, TheShotClipAnswersItsRefusalOnceWithTheDisplayText) {
    const auto refused =
        call("generate_shot_video",
             {{"input", {{"projectId", id}, {"shotId", shot}, {"prompt", " "}}}}, m_state);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text,
              "Invalid input: prompt is empty — describe the motion and camera move this clip "
              "should show");
    EXPECT_EQ(refused.count, 1);
    // The blank prompt is refused before a row is inserted, so no half-made clip is left behind.
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_video_generations"), "0");
}

}  // namespace
}  // namespace tolvane::imagegen
