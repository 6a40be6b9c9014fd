// What a shot binds for its render, read from real SQLite: its subject and
// location versions with their pins, its items in binding order, and a
// version's starred image.

#include "storyboard/shot_bindings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "reference_images_fixture.hpp"

namespace tolvane::storyboard {
namespace {

using ShotBindingsTest = ReferenceImagesTest;
using Text = std::optional<std::string>;

// The items are inserted in the reverse of the expected order, so reading them in insertion order
// would fail. sort_order decides first, which puts "late" with its 1 at the end; "first" and
// "second" share 0 and are told apart by created_at, 1 January before 2 January.
TEST_F(ShotBindingsTest, ReadsPinsAndItemsInBindingOrder) {
    add_shot("s1", id, "v-subject", "pin-subject", "v-location", {});
    add_item("late", "s1", "v-late", {}, 1, "2025-01-01T00:00:00+00:00");
    add_item("second", "s1", "v-second", "pin-second", 0, "2025-01-02T00:00:00+00:00");
    add_item("first", "s1", "v-first", {}, 0, "2025-01-01T00:00:00+00:00");
    add_shot("s2", id, {}, {}, {}, {});
    // This item has the lowest sort_order and the earliest date of them all, so it would lead the
    // list if items of other shots were let in.
    add_item("elsewhere", "s2", "v-other", {}, 0, "2024-01-01T00:00:00+00:00");

    auto connection = db();
    const auto bindings = load_shot_bindings(connection, "s1");
    ASSERT_TRUE(bindings) << bindings.error().display();
    EXPECT_EQ(bindings->project_id, id);
    EXPECT_EQ(bindings->subject_asset_version_id, Text("v-subject"));
    EXPECT_EQ(bindings->subject_reference_image_id, Text("pin-subject"));
    EXPECT_EQ(bindings->location_asset_version_id, Text("v-location"));
    // The shot has a location version but no pin for it, and that must arrive as no value and not
    // as an empty string.
    EXPECT_EQ(bindings->location_reference_image_id, std::nullopt);
    ASSERT_EQ(bindings->items.size(), 3U);
    EXPECT_EQ(bindings->items[0].asset_version_id, "v-first");
    EXPECT_EQ(bindings->items[1].asset_version_id, "v-second");
    EXPECT_EQ(bindings->items[1].reference_image_id, Text("pin-second"));
    EXPECT_EQ(bindings->items[2].asset_version_id, "v-late");
    EXPECT_EQ(bindings->items[2].reference_image_id, std::nullopt);
}

// Loading does not filter by project. It returns the shot's project_id, which a caller has to
// compare with its own before using the bindings.
TEST_F(ShotBindingsTest, AnotherProjectsShotIsReadForTheCallerToRefuse) {
    add_shot("theirs", other, {}, {}, {}, {});
    auto connection = db();
    const auto bindings = load_shot_bindings(connection, "theirs");
    ASSERT_TRUE(bindings) << bindings.error().display();
    EXPECT_EQ(bindings->project_id, other);
    EXPECT_TRUE(bindings->items.empty());
}

// A missing shot is an error, unlike a shot without items, which loads with an empty list.
TEST_F(ShotBindingsTest, UnknownShotIsNoRows) {
    auto connection = db();
    const auto bindings = load_shot_bindings(connection, "missing");
    ASSERT_FALSE(bindings);
    EXPECT_EQ(bindings.error().display(), "Database error: Query returned no rows");
}

TEST_F(ShotBindingsTest, StarredImageOfTheVersionOnly) {
    const std::string version = new_version();
    const std::string bare = new_version("Bare");
    const std::string neighbour = new_version("Neighbour");
    // The unstarred image is inserted first, so taking simply the version's first image would
    // return the wrong id.
    add_image({.id = "plain", .version = version});
    add_image({.id = "star", .version = version, .starred = true});
    add_image({.id = "theirs", .version = neighbour, .starred = true});
    add_image({.id = "unstarred", .version = bare});

    auto connection = db();
    // A failed query becomes an empty optional here, which does not equal "star", so an error
    // fails the check too.
    EXPECT_EQ(starred_reference_image_id(connection, version).value_or(Text{}), Text("star"));
    // The result has two layers: the outer one tells whether the query worked, the inner one
    // whether a starred image exists. Having none is a success with an empty inner value.
    const auto none = starred_reference_image_id(connection, bare);
    ASSERT_TRUE(none) << none.error().display();
    EXPECT_EQ(*none, std::nullopt);
}

}  // namespace
}  // namespace tolvane::storyboard
