// The commands answer with the record or with the AppError's full display
// text, called through their declarations as the dispatcher calls them.

#include "storyboard/commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storyboard_fixture.hpp"
#include "support/command_call.hpp"

namespace tolvane::storyboard {
namespace {

using nlohmann::json;
using Commands = StoryboardTest;

// Finds the command by name in the table and hands it the arguments as serialized JSON text, so a
// test passes through the command's own decoding and encoding.
testing::CommandReply call(std::string_view name, const json& arguments) {
    return testing::call_command(testing::command_named(command_table(), name), arguments.dump());
}

// The expectation does not stop the test: if the command succeeds, the text returned is the
// record, and the caller's comparison prints it beside the error that was wanted.
std::string text_error(std::string_view name, const json& arguments) {
    testing::CommandReply reply = call(name, arguments);
    EXPECT_FALSE(reply.ok) << name << ": " << reply.text;
    return reply.text;
}

// Parses only a successful reply, because an error's display text is not JSON and the parse would
// throw. After a failure, already reported here, it returns null.
json ok(std::string_view name, const json& arguments) {
    testing::CommandReply reply = call(name, arguments);
    EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
    return reply.ok ? json::parse(reply.text) : json();
}

TEST_F(Commands, ErrorsArriveAsDisplayText) {
    const std::string missing_db = "Not found: Project database not found for 'ghost'";
    EXPECT_EQ(text_error("get_storyboard_shot", {{"projectId", "ghost"}, {"shotId", "s"}}),
              missing_db);
    EXPECT_EQ(text_error("list_assets", {{"projectId", "ghost"}}), missing_db);
    EXPECT_EQ(text_error("list_asset_categories", {{"projectId", "ghost"}}), missing_db);
    EXPECT_EQ(text_error("list_storyboard_shot_items", {{"projectId", "ghost"}, {"shotId", "s"}}),
              missing_db);
    // From here on the project opens, so the error comes from the missing row.
    EXPECT_EQ(text_error("get_storyboard_shot", {{"projectId", id}, {"shotId", "s9"}}),
              "Database error: shot s9 not found");
    EXPECT_EQ(text_error("get_asset", {{"projectId", id}, {"assetId", "a9"}}),
              "Database error: Query returned no rows");
    // Shot s9 does not exist either, yet the answer is about the split: -1.0 is refused before the
    // shot is looked up.
    EXPECT_EQ(text_error("set_shot_pair_split",
                         {{"projectId", id}, {"shotId", "s9"}, {"splitSecs", -1.0}}),
              "Invalid input: a pair split must be a number of seconds at or above zero");
    EXPECT_EQ(text_error("delete_storyboard_shot_item", {{"projectId", id}, {"itemId", "i9"}}),
              "Database error: item i9 not found");
}

// The shot's view tells a shot that is not there from one it failed to read by
// the kind alone: both ways of not being there answer not_found.
TEST_F(Commands, AShotThatIsNotThereIsNotFoundByItsKind) {
    // The first element spells out its type because the second is a bare braced list, from which
    // the element type cannot be deduced.
    for (const auto& [project, text] :
         {std::pair<std::string, std::string>{"ghost",
                                              "Not found: Project database not found for 'ghost'"},
          {id, "Database error: shot s9 not found"}}) {
        const testing::CommandReply reply =
            call("get_storyboard_shot", {{"projectId", project}, {"shotId", "s9"}});
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text, text);
        // The second text begins with "Database error" and still carries NotFound, so the kind
        // cannot be read from the prefix.
        EXPECT_EQ(reply.kind, ErrorKind::NotFound) << text;
    }
}

TEST_F(Commands, RoundTripThroughTheCommands) {
    json shot = ok("create_storyboard_shot", {{"input",
                                               {{"projectId", id},
                                                {"filePath", "f"},
                                                {"startParagraphId", "a"},
                                                {"endParagraphId", "b"}}}});
    // Stops here if creation failed: contains is false on null, and converting a missing id to a
    // string would throw.
    ASSERT_TRUE(shot.contains("id")) << shot;
    const std::string shot_id = shot["id"];
    EXPECT_EQ(ok("list_storyboard_shots", {{"projectId", id}, {"filePath", nullptr}}).size(), 1u);
    json split =
        ok("set_shot_pair_split", {{"projectId", id}, {"shotId", shot_id}, {"splitSecs", 1.5}});
    EXPECT_EQ(split["pairSplitSecs"], 1.5);
    EXPECT_EQ(ok("list_storyboard_shot_items", {{"projectId", id}, {"shotId", shot_id}}),
              json::array());
    // A delete answers null, which ok() also returns after a failure; the check inside ok() is
    // what tells the two apart.
    EXPECT_EQ(ok("delete_storyboard_shot", {{"projectId", id}, {"shotId", shot_id}}), nullptr);
    // Deleting an absent asset succeeds, unlike deleting an absent shot item.
    EXPECT_EQ(ok("delete_asset", {{"projectId", id}, {"assetId", "never-there"}}), nullptr);
}

}  // namespace
}  // namespace tolvane::storyboard
