/*
 * Reads from the project database what a shot binds for its render, and answers two single-id
 * lookups, all on the caller's connection. The shot's own row comes first and its items in a
 * second query, so an unknown shot fails before any item is read. Rows are decoded by position, so
 * the reads must follow the order of the selected columns.
 */
#include "storyboard/shot_bindings.hpp"

#include <array>

#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

namespace {

constexpr std::array<std::string_view, 5> SHOT_COLUMNS = {
    "project_id", "subject_asset_version_id", "subject_reference_image_id",
    "location_asset_version_id", "location_reference_image_id"};

// Must match the SELECT in load_items, which spells its columns out instead of building them from
// this list.
constexpr std::array<std::string_view, 2> ITEM_COLUMNS = {"asset_version_id", "reference_image_id"};

// An id that matches no shot gives an empty vector here, just like a shot without items; the shot
// query in load_shot_bindings tells the two apart.
Result<std::vector<ItemBinding>> load_items(StoryboardDb& db, std::string_view shot_id) {
    auto select = TRY(db.prepare(
        "SELECT asset_version_id, reference_image_id FROM storyboard_shot_items WHERE shot_id = ?1 "
        "ORDER BY sort_order ASC, created_at ASC"));
    TRY(select.bind_all(shot_id));
    std::vector<ItemBinding> items;
    while (TRY(select.step()) == sqlite::Step::Row) {
        RowReader read(select, ITEM_COLUMNS);
        ItemBinding item;
        item.asset_version_id = TRY(read.text());
        item.reference_image_id = TRY(read.optional_text());
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

Result<ShotBindings> load_shot_bindings(StoryboardDb& db, std::string_view shot_id) {
    auto select = TRY(
        db.prepare("SELECT " + column_list(SHOT_COLUMNS) + " FROM storyboard_shots WHERE id = ?1"));
    TRY(select.bind_all(shot_id));
    TRY(first_row(select));
    // The four ids after project_id are all optional text, so swapping two reads would still
    // compile and decode, with the wrong image or version bound.
    RowReader read(select, SHOT_COLUMNS);
    ShotBindings bindings;
    bindings.project_id = TRY(read.text());
    bindings.subject_asset_version_id = TRY(read.optional_text());
    bindings.subject_reference_image_id = TRY(read.optional_text());
    bindings.location_asset_version_id = TRY(read.optional_text());
    bindings.location_reference_image_id = TRY(read.optional_text());
    bindings.items = TRY(load_items(db, shot_id));
    return bindings;
}

Result<std::optional<std::string>> starred_reference_image_id(StoryboardDb& db,
                                                              std::string_view asset_version_id) {
    auto select = TRY(db.prepare(
        "SELECT id FROM asset_reference_images WHERE asset_version_id = ?1 AND starred = 1 "
        "LIMIT 1"));
    TRY(select.bind_all(asset_version_id));
    // No starred image is an ordinary empty result; a failing step still returns its error.
    if (TRY(select.step()) != sqlite::Step::Row) return std::optional<std::string>{};
    return std::optional<std::string>(select.column_text(0));
}

Result<std::optional<std::string>> chosen_still_id(StoryboardDb& db, std::string_view shot_id) {
    auto select =
        TRY(db.prepare("SELECT chosen_generation_id FROM storyboard_shots WHERE id = ?1"));
    TRY(select.bind_all(shot_id));
    TRY(first_row(select));
    return select.column_optional_text(0);
}

}  // namespace tolvane::storyboard
