/*
 * Reads and writes the promptkit_json text of a single version row, and joins to assets where the
 * owner's id or type is wanted. The reads take the first row by version id and pick columns by
 * position; the store learns from the change count whether its row existed. A read followed by a
 * store is atomic only inside a transaction the caller holds.
 */
#include "storyboard/asset_version_payload.hpp"

#include "infra/sqlite_row_reader.hpp"
#include "storyboard/row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

Result<std::string> read_asset_payload(StoryboardDb& db, std::string_view version_id) {
    auto select =
        TRY(db.prepare("SELECT COALESCE(promptkit_json, '') FROM asset_versions WHERE id = ?1"));
    TRY(select.bind(1, version_id));
    TRY(first_row(select));
    return TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
}

// The inner join means a version whose asset row is missing also counts as no row.
Result<std::string> asset_type_of_version(StoryboardDb& db, std::string_view version_id) {
    auto select =
        TRY(db.prepare("SELECT a.asset_type FROM asset_versions av JOIN assets a ON a.id = "
                       "av.asset_id WHERE av.id = ?1"));
    TRY(select.bind(1, version_id));
    TRY(first_row(select));
    return TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
}

Result<void> store_asset_payload(StoryboardDb& db, std::string_view version_id,
                                 std::string_view payload) {
    TRY(db.execute("UPDATE asset_versions SET promptkit_json = ?1 WHERE id = ?2", payload,
                   version_id));
    // An UPDATE that matches nothing still succeeds in SQLite. Matched rows count even if the
    // value stays the same, so storing an identical payload passes.
    if (db.changes() == 0) {
        return std::unexpected(AppError::invalid_input(
            "this asset version no longer exists \u2014 reopen the asset and try again"));
    }
    return {};
}

Result<StructuredAsset> load_structured_asset(StoryboardDb& db, std::string_view version_id) {
    auto select = TRY(db.prepare(
        "SELECT a.id, a.asset_type, COALESCE(av.promptkit_json, ''), av.name FROM asset_versions "
        "av JOIN assets a ON a.id = av.asset_id WHERE av.id = ?1"));
    TRY(select.bind(1, version_id));
    TRY(first_row(select));
    // Each text() takes the next column, so these reads must keep the order of the SELECT list.
    sqlite::RowReader row(select, sqlite::RefusalWording::ByIndex);
    StructuredAsset asset;
    asset.asset_id = TRY(row.text());
    asset.asset_type = TRY(row.text());
    asset.payload = TRY(row.text());
    asset.version_name = TRY(row.text());
    return asset;
}

}  // namespace tolvane::storyboard
