// The reference-image commands called through their declarations, as the
// dispatcher calls them: camelCase arguments in, the record or the error's
// display text out.

#include "imagegen/commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "reference_images_fixture.hpp"
#include "support/command_call.hpp"

namespace tolvane::imagegen {
namespace {

using nlohmann::json;
using ReferenceImageCommands = ReferenceImagesTest;

// Looks a command up by name in the command table, hands it its arguments as JSON text and returns
// a reply whose ok flag tells a JSON result from an error's plain display text. The one test
// lists, reads, stars and tries to delete a single locked image, then lists in a project that does
// not exist.
testing::CommandReply call(std::string_view name, const json& arguments) {
    return testing::call_command(testing::command_named(command_table(), name), arguments.dump());
}

TEST_F(ReferenceImageCommands, AnswerWithRecordsAndDisplayTexts) {
    const std::string version = new_version();
    add_image({.id = "img", .version = version, .locked = true});
    write_file("img.png", "abc");

    const auto listed = call("list_asset_reference_images_for_versions",
                             {{"projectId", id}, {"assetVersionIds", {version}}});
    ASSERT_TRUE(listed.ok) << listed.text;
    const json rows = json::parse(listed.text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["assetVersionId"], version);
    EXPECT_EQ(rows[0]["locked"], true);
    // An unset seed is left out of the record altogether, not sent as null.
    EXPECT_FALSE(rows[0].contains("seedUsed"));

    // The reply is itself JSON, hence the quotes inside the string; the three bytes "abc" encode
    // to YWJj.
    EXPECT_EQ(call("read_asset_reference_image", {{"projectId", id}, {"imageId", "img"}}).text,
              "\"data:image/png;base64,YWJj\"");

    const auto updated =
        call("update_asset_reference_image",
             {{"input", {{"projectId", id}, {"imageId", "img"}, {"starred", true}}}});
    ASSERT_TRUE(updated.ok) << updated.text;
    EXPECT_EQ(json::parse(updated.text)["starred"], true);

    // The row was planted locked. The lock did not stop the starring above, but it does stop a
    // delete.
    const auto refused =
        call("delete_asset_reference_image", {{"projectId", id}, {"imageId", "img"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Invalid input: image is locked — unlock before deleting");

    const auto missing =
        call("list_asset_reference_images", {{"projectId", "ghost"}, {"assetVersionId", version}});
    EXPECT_EQ(missing.text, "Not found: Project database not found for 'ghost'");
}

}  // namespace
}  // namespace tolvane::imagegen
