// The commands answer with the record or with the AppError's full display text.

#include "storyboard/commands.hpp"

#include <gtest/gtest.h>

#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

using Commands = StoryboardTest;

template <class T>
std::string text_error(const TextResult<T>& result) {
    EXPECT_FALSE(result);
    return result ? std::string() : result.error();
}

TEST_F(Commands, ErrorsArriveAsDisplayText) {
    const std::string missing_db = "Not found: Project database not found for 'ghost'";
    EXPECT_EQ(text_error(commands::get_storyboard_shot("ghost", "s")), missing_db);
    EXPECT_EQ(text_error(commands::list_assets("ghost")), missing_db);
    EXPECT_EQ(text_error(commands::list_asset_categories("ghost")), missing_db);
    EXPECT_EQ(text_error(commands::list_storyboard_shot_items("ghost", "s")), missing_db);
    EXPECT_EQ(text_error(commands::get_storyboard_shot(id, "s9")),
              "Database error: shot s9 not found");
    EXPECT_EQ(text_error(commands::get_asset(id, "a9")), "Database error: Query returned no rows");
    EXPECT_EQ(text_error(commands::set_shot_pair_split(id, "s9", -1.0)),
              "Invalid input: a pair split must be a number of seconds at or above zero");
    EXPECT_EQ(text_error(commands::delete_storyboard_shot_item(id, "i9")),
              "Database error: item i9 not found");
}

TEST_F(Commands, RoundTripThroughTheCommands) {
    auto shot = commands::create_storyboard_shot(
        {.project_id = id, .file_path = "f", .start_paragraph_id = "a", .end_paragraph_id = "b"});
    ASSERT_TRUE(shot) << shot.error();
    auto listed = commands::list_storyboard_shots(id, std::nullopt);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    auto split = commands::set_shot_pair_split(id, shot->id, 1.5);
    ASSERT_TRUE(split) << split.error();
    EXPECT_EQ(split->pair_split_secs, 1.5);
    EXPECT_TRUE(commands::list_storyboard_shot_items(id, shot->id)->empty());
    EXPECT_TRUE(commands::delete_storyboard_shot(id, shot->id));
    EXPECT_TRUE(commands::delete_asset(id, "never-there"));
}

}  // namespace
}  // namespace tolvane::storyboard
