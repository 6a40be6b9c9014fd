/*
 * Reads a project's assets for the prompt kit's library and picks one starred image per asset, on
 * the connection the caller passes in.
 */
#include "storyboard/library_rows.hpp"

#include <utility>

#include "infra/sqlite_row_reader.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {
namespace {

// The LEFT JOIN keeps an asset without a current version; COALESCE then gives it an empty name,
// while its payload stays null.
constexpr std::string_view LIBRARY_SQL =
    "SELECT a.id, COALESCE(av.name, ''), a.asset_type, av.promptkit_json FROM assets a LEFT JOIN "
    "asset_versions av ON av.id = a.current_version_id WHERE a.project_id = ?1 ORDER BY a.id";
// The comparison yields 1 or 0, so DESC puts the current version first. With version 2 current and
// stars on 2 and 5, version 2 wins; with stars on 3 and 5, version 5 does.
constexpr std::string_view STARRED_SQL =
    "SELECT ri.id FROM asset_reference_images ri JOIN asset_versions av ON av.id = "
    "ri.asset_version_id JOIN assets a ON a.id = av.asset_id WHERE a.id = ?1 AND ri.starred = 1 "
    "AND ri.status = 'rendered' ORDER BY (av.id = a.current_version_id) DESC, av.version_number "
    "DESC LIMIT 1";

}  // namespace

Result<std::vector<LibraryAssetRow>> library_asset_rows(StoryboardDb& db,
                                                        std::string_view project_id) {
    auto select = TRY(db.prepare(LIBRARY_SQL));
    TRY(select.bind(1, project_id));
    std::vector<LibraryAssetRow> rows;
    while (TRY(select.step()) == sqlite::Step::Row) {
        // Reads columns in sequence, so the reads below must keep the SELECT's order.
        sqlite::RowReader row(select, sqlite::RefusalWording::ByIndex);
        LibraryAssetRow asset;
        asset.id = TRY(row.text());
        asset.name = TRY(row.text());
        asset.asset_type = TRY(row.text());
        asset.payload = TRY(row.optional_text());
        rows.push_back(std::move(asset));
    }
    return rows;
}

Result<std::optional<std::string>> starred_reference_image(StoryboardDb& db,
                                                           std::string_view asset_id) {
    auto select = TRY(db.prepare(STARRED_SQL));
    TRY(select.bind(1, asset_id));
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    return TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
}

}  // namespace tolvane::storyboard
