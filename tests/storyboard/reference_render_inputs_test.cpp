// What a reference render reads and settles before its row exists: the
// label of the version's new image and the version's own prompt.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "reference_images_fixture.hpp"
#include "storyboard/reference_render_rows.hpp"
#include "storyboard/reference_render_sources.hpp"

namespace tolvane::storyboard {
namespace {

using ReferenceInputs = ReferenceImagesTest;

// Checks the label and prompt lookups on a connection the test opens itself. The default label
// follows from the number of the version's rows, whatever their status: none gives "primary",
// three give "pose 3", and the row of the other version is not counted.
TEST_F(ReferenceInputs, LabelCountsEveryRowOfTheVersion) {
    const std::string version = new_version();
    const std::string other_version = new_version("Other");
    auto connection = db();
    EXPECT_EQ(value_of(next_reference_label(connection, version)), "primary");
    add_image({.id = "a", .version = version, .status = "generating"});
    add_image({.id = "b", .version = version, .status = "error"});
    add_image({.id = "c", .version = version});
    add_image({.id = "x", .version = other_version});
    EXPECT_EQ(value_of(next_reference_label(connection, version)), "pose 3");
    EXPECT_EQ(value_of(choose_reference_label(connection, version, std::string(" \t\u00a0"))),
              "pose 3");
    EXPECT_EQ(value_of(choose_reference_label(connection, version, std::nullopt)), "pose 3");
    EXPECT_EQ(value_of(choose_reference_label(connection, version, std::string(" side "))),
              " side ");
}

TEST_F(ReferenceInputs, VersionPromptIsReadOnlyForItsOwnProject) {
    const std::string version = new_version();
    exec(
        "UPDATE asset_versions SET visual_reference_prompt = 'a red coat', lora_binding = "
        "'mara_v2' WHERE id = '" +
        version + "'");
    auto connection = db();
    const auto prompt = value_of(load_version_reference_prompt(connection, id, version));
    EXPECT_EQ(prompt.visual_reference_prompt, "a red coat");
    EXPECT_EQ(prompt.lora_binding, "mara_v2");

    // The version exists, so the mismatch gets its own message. An id without a row instead fails
    // as an empty query.
    EXPECT_EQ(error_of(load_version_reference_prompt(connection, other, version)),
              "Database error: asset_version does not belong to this project");
    EXPECT_EQ(error_of(load_version_reference_prompt(connection, id, "missing")),
              "Database error: Query returned no rows");
}

}  // namespace
}  // namespace tolvane::storyboard
