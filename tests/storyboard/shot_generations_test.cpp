// The still rows through real SQLite and real files in a temporary project:
// listing, the re-read and the delete with its clean-up.

#include "storyboard/shot_generations.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "shot_media_fixture.hpp"
#include "storyboard/shot_files.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;
using ShotGenerations = ShotMediaTest;

// Keeps the order of the rows, so one comparison of ids checks both which rows were listed and how
// they were sorted.
std::vector<std::string> ids_of(const std::vector<StoryboardShotGeneration>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

TEST_F(ShotGenerations, ListsTheShotsRowsOfThisProjectNewestFirst) {
    EXPECT_TRUE(value_of(load_shot_generations(id, shot)).empty());
    // Inserted as old, new, mid, so neither insertion order nor its reverse gives the expected
    // new, mid, old.
    insert_still("g-old", "error", "2024-01-01T00:00:00Z");
    insert_still("g-new", "generating", "2024-03-01T00:00:00Z");
    insert_still("g-mid", "rendered", "2024-02-01T00:00:00Z", "png");
    // A row naming this shot but another project must not leak into the list.
    exec(
        "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, created_at) "
        "SELECT 'g-elsewhere', id, '" +
        other +
        "', 'generating', '2024-04-01T00:00:00Z' FROM "
        "storyboard_shots");
    // The other project's row has the latest date of the four and would come first if the listing
    // went by the shot alone.
    EXPECT_EQ(ids_of(value_of(load_shot_generations(id, shot))),
              (std::vector<std::string>{"g-new", "g-mid", "g-old"}));
}

TEST_F(ShotGenerations, ReadsEveryColumnIntoTheRecord) {
    // INSERT with SELECT copies the shot's id and project from its row. It makes one row for each
    // shot, so with the fixed id 'g1' it relies on there being a single shot.
    exec(
        "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, image_path, "
        "prompt_used, seed_used, width, height, file_size, style_lora, style_lora_strength, "
        "source_image_id, source_image_path, source_strength, refs_used, steps_used, "
        "error_message, created_at, rendered_at, backend, workflow_id, workflow_hash) SELECT "
        "'g1', id, project_id, 'rendered', 'g1.png', 'p', 9007199254740991, 1024, 576, 123, "
        "'style.safetensors', 0.5, 'ref1', 'ref1.png', 0.7, 2, 30, NULL, "
        "'2024-01-01T00:00:00Z', '2024-01-01T00:01:00Z', 'comfyui', 'wf', 'abc' FROM "
        "storyboard_shots");
    auto connection = db();
    const auto row = value_of(load_shot_generation(connection, id, "g1"));
    EXPECT_EQ(row.shot_id, shot);
    // The value is well past the 32-bit range, so reading the seed through a narrower integer
    // would show here.
    EXPECT_EQ(row.seed_used, 9007199254740991);
    EXPECT_EQ(row.file_size, 123);
    EXPECT_EQ(row.style_lora_strength, 0.5);
    EXPECT_EQ(row.source_strength, 0.7);
    EXPECT_EQ(row.refs_used, 2);
    EXPECT_EQ(row.steps_used, 30);
    // error_message is stored as an explicit NULL and negative_prompt_used is left out of the
    // insert. Both have to arrive as no value.
    EXPECT_EQ(row.error_message, std::nullopt);
    EXPECT_EQ(row.negative_prompt_used, std::nullopt);
    EXPECT_EQ(row.rendered_at, "2024-01-01T00:01:00Z");
    EXPECT_EQ(row.workflow_hash, "abc");
}

TEST_F(ShotGenerations, ReRead_FiltersByProjectAndRefusesABadStoredValue) {
    insert_still("g1", "generating", "2024-01-01T00:00:00Z");
    auto mine = db();
    // Asking with the wrong project gives the same error as a row that does not exist, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(error_of(load_shot_generation(mine, other, "g1")),
              "Database error: Query returned no rows");
    // SQLite stores integers of up to 64 bits, so the database accepts 2^32. The range check
    // happens on reading, and the row is refused instead of having its width cut down to 0.
    exec("UPDATE storyboard_shot_generations SET width = 4294967296");
    EXPECT_EQ(error_of(load_shot_generation(mine, id, "g1")),
              "Database error: value 4294967296 in column `width` is out of range for a 32-bit "
              "integer");
    // width is put right in the same statement, otherwise its error could be reported in place of
    // the seed's. The text 'x' cannot be converted to a number, so SQLite keeps it as text
    // whatever the column's declared type.
    exec("UPDATE storyboard_shot_generations SET width = 1, seed_used = 'x'");
    EXPECT_EQ(error_of(load_shot_generation(mine, id, "g1")),
              "Database error: invalid value in column `seed_used`: expected an integer, found "
              "text");
}

// Two shots each choose a different still, and one still is deleted. This shows that the clean-up
// reaches the chosen still's row, its files and the one shot that pointed to it, and leaves the
// other shot alone.
TEST_F(ShotGenerations, DeleteClearsTheChoiceAndRemovesRowStillAndThumbnail) {
    const std::string second_shot = new_shot(id);
    insert_still("g-chosen", "rendered", "2024-01-01T00:00:00Z", "a");
    insert_still("g-kept", "rendered", "2024-01-02T00:00:00Z", "b");
    // The thumbnail's path is derived from the still's path, so the test creates it through the
    // same function that it later uses to look for it.
    testing::write_file(thumbnail_path(still_path("g-chosen")), "thumb");
    exec("UPDATE storyboard_shots SET chosen_generation_id = 'g-chosen' WHERE id = '" + shot + "'");
    exec("UPDATE storyboard_shots SET chosen_generation_id = 'g-kept' WHERE id = '" + second_shot +
         "'");

    ASSERT_TRUE(delete_shot_generation_inner(id, "g-chosen"));
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_generations"), "1");
    EXPECT_EQ(scalar("SELECT chosen_generation_id FROM storyboard_shots WHERE id = '" + shot + "'"),
              "");
    // The choice is cleared by the deleted still's id. A delete that cleared the choice of each
    // shot in the project would be caught here.
    EXPECT_EQ(scalar("SELECT chosen_generation_id FROM storyboard_shots WHERE id = '" +
                     second_shot + "'"),
              "g-kept");
    EXPECT_FALSE(fs::exists(still_path("g-chosen")));
    EXPECT_FALSE(fs::exists(thumbnail_path(still_path("g-chosen"))));
    EXPECT_TRUE(fs::exists(still_path("g-kept")));
    // Twice, and with the files already gone, is still a success.
    EXPECT_TRUE(delete_shot_generation_inner(id, "g-chosen"));
    // The file goes first while its row stays, so the delete below has a row to remove but no
    // still on disk. The final count of 0 shows that the missing file did not keep the row alive.
    fs::remove(still_path("g-kept"));
    EXPECT_TRUE(delete_shot_generation_inner(id, "g-kept"));
    EXPECT_EQ(scalar("SELECT count(*) FROM storyboard_shot_generations"), "0");
}

}  // namespace
}  // namespace tolvane::storyboard
