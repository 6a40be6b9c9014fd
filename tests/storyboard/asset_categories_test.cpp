/*
 * Checks how a project's sections are seeded, counted, created, edited, deleted and reordered, by
 * calling the section functions and reading the result back through a listing. Several checks
 * compare a compact text summary, so label, position and asset count are tested together. Listing
 * can itself write: it seeds the built-in sections into an empty table and puts back a missing
 * Cover Art. A test that builds unusual rows with raw SQL must therefore allow for what the next
 * listing adds.
 */
#include "storyboard/asset_categories.hpp"

#include <gtest/gtest.h>

#include "storyboard/asset_store.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

class Sections : public StoryboardTest {
protected:
    std::vector<AssetCategory> list() { return value_of(list_categories(id, clock)); }
    // "label:sortOrder:assetCount" per section, in listing order.
    std::vector<std::string> summary() {
        std::vector<std::string> out;
        for (const AssetCategory& c : list()) {
            out.push_back(c.label + ":" + std::to_string(c.sort_order) + ":" +
                          std::to_string(c.asset_count));
        }
        return out;
    }
    // Returns a reference into the vector passed in, so a caller that passes a temporary must copy
    // the result within the same statement. The first match wins, and labels need not be unique.
    const AssetCategory& named(const std::vector<AssetCategory>& all, std::string_view label) {
        for (const AssetCategory& c : all) {
            if (c.label == label) return c;
        }
        throw std::runtime_error("no section " + std::string(label));
    }
    void asset(AssetType type, std::optional<std::string> category = std::nullopt) {
        // ASSERT_TRUE works only in a function returning void, and a failure leaves just this
        // helper: the calling test records it but goes on.
        ASSERT_TRUE(create_asset(
            {.project_id = id, .asset_type = type, .category_id = std::move(category), .name = "a"},
            clock));
    }
    AssetCategory user_section(std::string label) {
        tick();
        return value_of(
            create_asset_category({.project_id = id, .label = std::move(label)}, clock));
    }
};

TEST_F(Sections, FirstListingSeedsTheFourBuiltInsOnce) {
    const auto first = list();
    ASSERT_EQ(first.size(), 4u);
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"Cover Art", "palette", "style"},
        {"Characters", "user", "character"},
        {"Locations", "map-pin", "location"},
        {"Items", "package", "item"}};
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].label, std::get<0>(expected[i]));
        EXPECT_EQ(first[i].icon_key, std::get<1>(expected[i]));
        EXPECT_EQ(first[i].base_kind, std::get<2>(expected[i]));
        EXPECT_EQ(first[i].sort_order, static_cast<std::int64_t>(i));
        EXPECT_TRUE(first[i].is_builtin);
        EXPECT_EQ(first[i].created_at, first[0].created_at);
    }
    tick();
    const auto again = list();
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].id, first[i].id);
        EXPECT_EQ(again[i].updated_at, first[i].updated_at);
    }
}

TEST_F(Sections, CountsFiledAndUnfiledAssets) {
    const AssetCategory props = user_section("Props");
    const auto seeded = list();
    asset(AssetType::Character);
    asset(AssetType::Character, named(seeded, "Characters").id);
    asset(AssetType::Item, props.id);
    asset(AssetType::Item, "no-such-section");
    // One of the two characters has no section and the other is filed under Characters, so that
    // section counts 2. The item with an unknown section id is counted nowhere: Items stays at 0
    // and does not treat it as unfiled.
    EXPECT_EQ(summary(), std::vector<std::string>({"Cover Art:0:0", "Characters:1:2",
                                                   "Locations:2:0", "Items:3:0", "Props:4:1"}));
}

TEST_F(Sections, CoverArtComesBackFirstOtherBuiltInsStayAway) {
    const auto seeded = list();
    ASSERT_TRUE(delete_asset_category(id, named(seeded, "Cover Art").id, clock));
    const auto back = list();
    EXPECT_NE(named(back, "Cover Art").id, named(seeded, "Cover Art").id);
    EXPECT_EQ(summary().front(), "Cover Art:0:0");

    // Cover Art goes one before the lowest position left: the other three move to 0, 1 and 2, so
    // it gets -1. Earlier the lowest was 1, which gave 0.
    exec("DELETE FROM asset_categories WHERE base_kind = 'style'");
    exec("UPDATE asset_categories SET sort_order = sort_order - 1");
    EXPECT_EQ(summary(), std::vector<std::string>(
                             {"Cover Art:-1:0", "Characters:0:0", "Locations:1:0", "Items:2:0"}));

    exec("DELETE FROM asset_categories");
    EXPECT_EQ(list().size(), 4u);
}

TEST_F(Sections, CreateTrimsAndAppends) {
    list();
    const AssetCategory props = value_of(create_asset_category(
        {.project_id = id, .label = "\u00a0 Props\t", .icon_key = "  star "}, clock));
    EXPECT_EQ(props.label, "Props");
    EXPECT_EQ(props.icon_key, "star");
    EXPECT_EQ(props.sort_order, 4);
    EXPECT_FALSE(props.is_builtin);
    EXPECT_FALSE(props.base_kind);
    // A missing icon and a blank one both fall back to shapes. The label Props is used three times
    // in this test, so duplicates are accepted.
    for (const std::optional<std::string>& icon :
         {std::optional<std::string>(), std::optional<std::string>(" ")}) {
        EXPECT_EQ(value_of(create_asset_category(
                               {.project_id = id, .label = "Props", .icon_key = icon}, clock))
                      .icon_key,
                  "shapes");
    }
    // The blank label is reported although the project does not exist either, so the label is
    // checked before the project is looked up.
    EXPECT_EQ(error_of(create_asset_category({.project_id = "ghost", .label = " \n"}, clock)),
              "Database error: section label cannot be empty");
}

TEST_F(Sections, UpdateKeepsWhatIsNotGiven) {
    const AssetCategory characters = named(list(), "Characters");
    tick();
    // A blank icon keeps the stored one here, while create replaces it with the default; a blank
    // label is refused in both.
    const AssetCategory renamed = value_of(update_asset_category(
        {.project_id = id, .id = characters.id, .label = " Cast ", .icon_key = " "}, clock));
    EXPECT_EQ(renamed.label, "Cast");
    EXPECT_EQ(renamed.icon_key, "user");
    EXPECT_EQ(renamed.base_kind, "character");
    EXPECT_TRUE(renamed.is_builtin);
    EXPECT_NE(renamed.updated_at, characters.updated_at);
    EXPECT_EQ(error_of(update_asset_category({.project_id = id, .id = characters.id, .label = ""},
                                             clock)),
              "Database error: section label cannot be empty");
    EXPECT_EQ(error_of(update_asset_category({.project_id = other, .id = characters.id}, clock)),
              "Database error: Query returned no rows");
}

TEST_F(Sections, DeleteRefusesNonEmptyAndKindSections) {
    const AssetCategory props = user_section("Props");
    auto seeded = list();
    asset(AssetType::Character);
    asset(AssetType::Character);
    // The rename shows that the refusal quotes the stored label, Cast. The seeded list still holds
    // the old one, which is why the id is looked up as Characters.
    ASSERT_TRUE(update_asset_category(
        {.project_id = id, .id = named(seeded, "Characters").id, .label = "Cast"}, clock));
    EXPECT_EQ(error_of(delete_asset_category(id, named(seeded, "Characters").id, clock)),
              "Database error: cannot delete section 'Cast' — it still has 2 asset(s). Move or "
              "delete them first.");
    // Empty, but the only home of unfiled items: deleting it would hide every new one.
    EXPECT_EQ(error_of(delete_asset_category(id, named(seeded, "Items").id, clock)),
              "Database error: cannot delete section 'Items' — it is the built-in section of "
              "item assets");
    EXPECT_TRUE(delete_asset_category(id, props.id, clock));
    EXPECT_EQ(error_of(delete_asset_category(id, props.id, clock)),
              "Database error: Query returned no rows");
    EXPECT_EQ(list().size(), 4u);
}

TEST_F(Sections, ReorderSetsListedPositionsOnly) {
    const AssetCategory a = user_section("A");
    user_section("B");
    const AssetCategory c = user_section("C");
    exec("DELETE FROM asset_categories WHERE is_builtin = 1");
    exec(
        "UPDATE asset_categories SET sort_order = CASE label WHEN 'A' THEN 0 WHEN 'B' THEN 1 "
        "ELSE 2 END");
    // A listing would add a missing Cover Art by itself; this row, placed at -5, keeps that from
    // disturbing the summary.
    exec(
        "INSERT INTO asset_categories (id, project_id, label, base_kind, is_builtin, "
        "sort_order, created_at, updated_at) VALUES ('style', '" +
        id + "', 'Cover Art', 'style', 1, -5, 't', 't')");
    // Each id takes its index in the list: C gets 0, A gets 1, the unknown id uses up 2 and
    // changes nothing, and the repeated C ends at 3. B and Cover Art are not listed and keep 1 and
    // -5.
    ASSERT_TRUE(reorder_asset_categories(
        {.project_id = id, .ordered_ids = {c.id, a.id, "nope", c.id}}, clock));
    EXPECT_EQ(summary(), std::vector<std::string>({"Cover Art:-5:0", "A:1:0", "B:1:0", "C:3:0"}));
    ASSERT_TRUE(reorder_asset_categories({.project_id = id}, clock));
    EXPECT_EQ(summary().size(), 4u);
}

}  // namespace
}  // namespace tolvane::storyboard
