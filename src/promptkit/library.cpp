/*
 * Builds the library in two passes over one list of rows: the first indexes every asset, the
 * second reads the payloads marked structured and files the records by type under their asset ids.
 * An unreadable payload costs just that asset its mark, while a failed query ends the load.
 */
#include "promptkit/library.hpp"

#include <utility>
#include <vector>

#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "promptkit/structured_record.hpp"
#include "storyboard/library_rows.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {

Result<PromptkitLibrary> load_library(storyboard::StoryboardDb& db, std::string_view project_id) {
    const std::vector<storyboard::LibraryAssetRow> rows =
        TRY(storyboard::library_asset_rows(db, project_id));
    PromptkitLibrary library;
    for (const storyboard::LibraryAssetRow& row : rows) {
        // Provisional: an absent or blank payload gives false, and the second pass withdraws a
        // true when the payload does not read.
        const bool structured = row.payload && !is_blank(*row.payload);
        library.index[row.id] = {row.name, row.asset_type, structured};
    }
    for (const storyboard::LibraryAssetRow& row : rows) {
        if (!library.index[row.id].structured) continue;
        auto record = read_structured(row.asset_type, *row.payload);
        if (!record) {
            log::write(log::Level::Warn, "promptkit",
                       "structured payload did not deserialize \u2014 treating this asset as "
                       "unstructured",
                       {{"asset_id", row.id},
                        {"asset_type", row.asset_type},
                        {"error", record.error().display()}});
            // Keeps the index in step with the record maps, which get no entry for this asset.
            library.index[row.id].structured = false;
            continue;
        }
        apply_version_name(*record, row.name);
        std::optional<std::string> image = TRY(storyboard::starred_reference_image(db, row.id));
        std::visit(
            [&](auto& r) {
                using R = std::decay_t<decltype(r)>;
                // Replaces whatever id the payload carried, so the record's id equals its map key.
                // The id and image are set before the record is moved into its map.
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
