// Every multi-statement write is all or nothing: a failure injected by a
// trigger at its last step leaves the database exactly as it was, and the
// files that a deletion would remove stay on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

namespace fs = std::filesystem;

// The tests compare two strings taken around a call that must fail, so this fixture adds a dump of
// the tables to the shared storyboard fixture. Equal strings mean that the listed tables hold the
// same rows, in the same order, as before the call.
class Rollback : public StoryboardTest {
protected:
    // Every row of the storyboard's tables, as text.
    std::string state() {
        auto connection = db();
        std::string out;
        // Tables outside this list are not compared. A new case that writes to another table needs
        // its name here, or a leftover row there would go unnoticed.
        for (const char* table :
             {"assets", "asset_versions", "asset_reference_images", "asset_categories",
              "storyboard_shots", "storyboard_shot_items"}) {
            // Without a fixed order SQLite may return rows in any sequence, and two equal states
            // could then give different strings.
            auto select =
                connection.prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            EXPECT_TRUE(select);
            while (select && select->step() == sqlite::Step::Row) {
                for (int column = 0; column < select->column_count(); ++column) {
                    // NULL is written as a word so that a column going from NULL to an empty
                    // string, or back, shows up as a difference.
                    out += select->is_null(column) ? "NULL" : select->column_text(column);
                    out += '|';
                }
                out += '\n';
            }
        }
        return out;
    }
};

// One way to break a write. The name labels a failing case in the test output, and the trigger
// text gives the timing, event and table, with an optional WHEN; the loop below appends the body
// that raises the error.
struct Fault {
    std::string name;
    std::string trigger;  // the body after "CREATE TRIGGER fault "
};

// The cases share one set of rows. That works because each action has to fail and leave nothing
// behind, so the next case starts from the same state.
TEST_F(Rollback, InjectedFailuresLeaveNoTrace) {
    Asset asset = value_of(create_asset(
        {.project_id = id, .asset_type = AssetType::Character, .name = "Mara"}, clock));
    value_of(
        create_asset_version({.project_id = id, .asset_id = asset.id, .name = "Mara 2"}, clock));
    // Read again after the second version is made, so that current_version_id is what the database
    // holds now and not what the asset had at its creation.
    asset = value_of(get_asset(id, asset.id));
    const std::string current = *asset.current_version_id;
    // The row is written directly and paired with a real file of the same name, so the two delete
    // cases have an image on disk to lose.
    exec(
        "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
        "image_path, created_at) VALUES ('r1', '" +
        current + "', '" + id + "', 'rendered', 'r1.png', 't')");
    const fs::path image = reference_images_dir(id) / "r1.png";
    testing::write_file(image, "png");
    const StoryboardShot shot = value_of(create_shot(
        {.project_id = id, .file_path = "f", .start_paragraph_id = "a", .end_paragraph_id = "b"},
        clock));
    const StoryboardShotItem item = value_of(add_shot_item(
        {.project_id = id, .shot_id = shot.id, .asset_id = asset.id, .asset_version_id = current},
        clock));

    // Listing seeds the default categories when there are none. Doing it here keeps the listing
    // inside the reorder case from adding rows between the two dumps.
    ASSERT_TRUE(list_categories(id, clock));

    using Action = std::function<bool()>;
    // Each action returns true when its write succeeded, so the loop expects false. The WHEN or OF
    // clause on some triggers lets other updates of the same table through, which leaves earlier
    // work for the rollback to undo.
    const std::vector<std::pair<Fault, Action>> cases = {
        {{"create asset", "BEFORE UPDATE ON assets"},
         [&] {
             return bool(create_asset(
                 {.project_id = id, .asset_type = AssetType::Item, .name = "Lamp"}, clock));
         }},
        {{"create version", "BEFORE UPDATE ON assets"},
         [&] {
             return bool(create_asset_version({.project_id = id, .asset_id = asset.id, .name = "x"},
                                              clock));
         }},
        {{"edit version", "BEFORE UPDATE ON assets"},
         [&] {
             return bool(update_asset_version(
                 {.project_id = id, .asset_id = asset.id, .version_id = current, .name = "x"},
                 clock));
         }},
        {{"snapshot", "BEFORE UPDATE ON assets"},
         [&] {
             return bool(snapshot_asset_version(
                 {.project_id = id, .asset_id = asset.id, .label = "x"}, clock));
         }},
        {{"delete current version", "BEFORE DELETE ON asset_versions"},
         [&] {
             return bool(delete_asset_version({.project_id = id, .version_id = current}, clock));
         }},
        {{"delete asset", "AFTER DELETE ON asset_reference_images"},
         [&] { return bool(delete_asset(id, asset.id)); }},
        {{"update shot item", "BEFORE UPDATE OF placement ON storyboard_shot_items"},
         [&] {
             // The binding's update runs first and must go with the placement's failure.
             return bool(update_shot_item({.project_id = id,
                                           .item_id = item.id,
                                           .reference_image_id = "r1",
                                           .placement = "left"}));
         }},
        {{"delete shot", "BEFORE DELETE ON storyboard_shots"},
         [&] { return bool(delete_shot(id, shot.id)); }},
        {{"reorder", "BEFORE UPDATE ON asset_categories WHEN NEW.sort_order = 1"},
         [&] {
             auto all = list_categories(id, clock);
             // A failed listing is reported as success on purpose: the loop expects false, so the
             // case fails visibly instead of passing without having tried a reorder.
             if (!all) return true;
             return bool(reorder_asset_categories(
                 {.project_id = id, .ordered_ids = {(*all)[3].id, (*all)[2].id}}, clock));
         }},
    };
    for (const auto& [fault, action] : cases) {
        SCOPED_TRACE(fault.name);
        const std::string before = state();
        // RAISE(ABORT) undoes the statement that fired the trigger but leaves an open transaction
        // and its earlier statements in place. The dumps therefore match only if the called
        // function rolls back the rest itself.
        exec("CREATE TRIGGER fault " + fault.trigger +
             " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
        EXPECT_FALSE(action());
        // The trigger has the same name in each case, so it must go before the next one is
        // created.
        exec("DROP TRIGGER fault");
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(fs::exists(image));
    }
}

TEST_F(Rollback, SeedingIsAllOrNothing) {
    // Rows with other labels pass the trigger, so any that were inserted before 'Items' must be
    // undone for the count below to be 0.
    exec(
        "CREATE TRIGGER fault BEFORE INSERT ON asset_categories WHEN NEW.label = 'Items' "
        "BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    EXPECT_EQ(error_of(list_categories(id, clock)), "Database error: injected fault");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_categories"), "0");
    exec("DROP TRIGGER fault");
    // The same call seeds all four categories once the trigger is gone, so the failed attempt left
    // nothing behind that would pass for a finished seeding.
    EXPECT_EQ(value_of(list_categories(id, clock)).size(), 4u);
}

TEST_F(Rollback, TheErrorIsTheDatabaseMessage) {
    exec(
        "CREATE TRIGGER fault BEFORE INSERT ON asset_versions BEGIN "
        "SELECT RAISE(ABORT, 'injected fault'); END");
    EXPECT_EQ(error_of(create_asset(
                  {.project_id = id, .asset_type = AssetType::Item, .name = "Lamp"}, clock)),
              "Database error: injected fault");
    // An asset is created together with a first version. When the version's insert is refused, no
    // asset row may remain without one.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM assets"), "0");
}

}  // namespace
}  // namespace tolvane::storyboard
