// The commands through their declarations, as the dispatcher calls them:
// records on success, the AppError's display text on failure.

#include "imagegen/commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "imagegen_fixture.hpp"
#include "infra/runtime.hpp"
#include "support/command_call.hpp"

namespace tolvane::imagegen {
namespace {

using nlohmann::json;
using Commands = ImagegenTest;

testing::CommandReply call(std::string_view name, const json& arguments,
                           const command::ManagedState& state = {}) {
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
    EXPECT_FALSE(rows[0].contains("fileSize"));

    const auto missing = call("read_shot_generation", {{"projectId", id}, {"generationId", "x"}});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "Database error: Query returned no rows");
    const auto deleted =
        call("delete_shot_generation", {{"projectId", id}, {"generationId", "g1"}});
    EXPECT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_generations"), "0");
}

}  // namespace
}  // namespace tolvane::imagegen
