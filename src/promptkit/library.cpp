#include "promptkit/library.hpp"

#include <utility>
#include <vector>

#include "infra/log.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "promptkit/structured_record.hpp"
#include "servers/promptkit/white_space.hpp"

namespace tolvane::promptkit {
namespace {

constexpr std::string_view LIBRARY_SQL =
    "SELECT a.id, COALESCE(av.name, ''), a.asset_type, av.promptkit_json FROM assets a LEFT JOIN "
    "asset_versions av ON av.id = a.current_version_id WHERE a.project_id = ?1 ORDER BY a.id";
constexpr std::string_view STARRED_SQL =
    "SELECT ri.id FROM asset_reference_images ri JOIN asset_versions av ON av.id = "
    "ri.asset_version_id JOIN assets a ON a.id = av.asset_id WHERE a.id = ?1 AND ri.starred = 1 "
    "AND ri.status = 'rendered' ORDER BY (av.id = a.current_version_id) DESC, av.version_number "
    "DESC LIMIT 1";

struct AssetRow {
    std::string id;
    std::string name;
    std::string asset_type;
    std::optional<std::string> payload;
};

Result<std::vector<AssetRow>> asset_rows(sqlite::Connection& db, std::string_view project_id) {
    auto select = TRY(db.prepare(LIBRARY_SQL));
    TRY(select.bind(1, project_id));
    std::vector<AssetRow> rows;
    while (TRY(select.step()) == sqlite::Step::Row) {
        sqlite::RowReader row(select, sqlite::RefusalWording::ByIndex);
        AssetRow asset;
        asset.id = TRY(row.text());
        asset.name = TRY(row.text());
        asset.asset_type = TRY(row.text());
        asset.payload = TRY(row.optional_text());
        rows.push_back(std::move(asset));
    }
    return rows;
}

}  // namespace

Result<std::optional<std::string>> starred_reference_image(sqlite::Connection& db,
                                                           std::string_view asset_id) {
    auto select = TRY(db.prepare(STARRED_SQL));
    TRY(select.bind(1, asset_id));
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    return TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
}

Result<PromptkitLibrary> load_library(sqlite::Connection& db, std::string_view project_id) {
    const std::vector<AssetRow> rows = TRY(asset_rows(db, project_id));
    PromptkitLibrary library;
    for (const AssetRow& row : rows) {
        const bool structured = row.payload && !is_blank(*row.payload);
        library.index[row.id] = {row.name, row.asset_type, structured};
    }
    for (const AssetRow& row : rows) {
        if (!library.index[row.id].structured) continue;
        auto record = read_structured(row.asset_type, *row.payload);
        if (!record) {
            log::write(log::Level::Warn, "promptkit",
                       "structured payload did not deserialize \u2014 treating this asset as "
                       "unstructured",
                       {{"asset_id", row.id},
                        {"asset_type", row.asset_type},
                        {"error", record.error().display()}});
            library.index[row.id].structured = false;
            continue;
        }
        apply_version_name(*record, row.name);
        std::optional<std::string> image = TRY(starred_reference_image(db, row.id));
        std::visit(
            [&](auto& r) {
                using R = std::decay_t<decltype(r)>;
                r.id = row.id;
                if constexpr (std::is_same_v<R, Location>) {
                    r.plate_image = std::move(image);
                    library.locations[row.id] = std::move(r);
                } else if constexpr (std::is_same_v<R, Character>) {
                    r.ref_image = std::move(image);
                    library.characters[row.id] = std::move(r);
                } else {
                    r.ref_image = std::move(image);
                    library.items[row.id] = std::move(r);
                }
            },
            *record);
    }
    return library;
}

}  // namespace tolvane::promptkit
