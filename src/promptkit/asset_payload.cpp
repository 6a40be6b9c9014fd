#include "promptkit/asset_payload.hpp"

#include "infra/sqlite_row_reader.hpp"
#include "promptkit/structured_record.hpp"
#include "servers/promptkit/white_space.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::promptkit {

Result<std::string> read_asset_payload(sqlite::Connection& db, std::string_view version_id) {
    auto select =
        TRY(db.prepare("SELECT COALESCE(promptkit_json, '') FROM asset_versions WHERE id = ?1"));
    TRY(select.bind(1, version_id));
    TRY(storyboard::first_row(select));
    return TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
}

Result<void> write_asset_payload(sqlite::Connection& db, std::string_view version_id,
                                 std::string_view payload) {
    const std::string_view trimmed = trim_white_space(payload);
    if (!trimmed.empty()) {
        std::string asset_type;
        {
            auto select = TRY(db.prepare(
                "SELECT a.asset_type FROM asset_versions av JOIN assets a ON a.id = av.asset_id "
                "WHERE av.id = ?1"));
            TRY(select.bind(1, version_id));
            TRY(storyboard::first_row(select));
            asset_type = TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
        }
        if (auto record = read_structured(asset_type, trimmed); !record) {
            return std::unexpected(AppError::invalid_input(
                "this " + asset_type +
                "'s structured data is malformed: " + record.error().display()));
        }
    }
    TRY(db.execute("UPDATE asset_versions SET promptkit_json = ?1 WHERE id = ?2", trimmed,
                   version_id));
    if (db.changes() == 0) {
        return std::unexpected(AppError::invalid_input(
            "this asset version no longer exists \u2014 reopen the asset and try again"));
    }
    return {};
}

Result<StructuredAsset> load_structured_asset(sqlite::Connection& db, std::string_view version_id) {
    auto select = TRY(db.prepare(
        "SELECT a.id, a.asset_type, COALESCE(av.promptkit_json, ''), av.name FROM asset_versions "
        "av JOIN assets a ON a.id = av.asset_id WHERE av.id = ?1"));
    TRY(select.bind(1, version_id));
    TRY(storyboard::first_row(select));
    sqlite::RowReader row(select, sqlite::RefusalWording::ByIndex);
    StructuredAsset asset;
    asset.asset_id = TRY(row.text());
    asset.asset_type = TRY(row.text());
    asset.payload = TRY(row.text());
    asset.version_name = TRY(row.text());
    return asset;
}

}  // namespace tolvane::promptkit
