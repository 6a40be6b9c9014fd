/*
 * Picks the label for an image about to be added. The default depends on how many rows the version
 * has now, so it must be asked for before the new row is inserted.
 */
#include "imagegen/reference_label.hpp"

#include "infra/unicode_space.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

Result<std::string> next_reference_label(sqlite::Connection& db,
                                         std::string_view asset_version_id) {
    auto count =
        TRY(db.prepare("SELECT COUNT(*) FROM asset_reference_images WHERE asset_version_id = ?1"));
    TRY(count.bind_all(asset_version_id));
    const std::int64_t images = TRY(storyboard::single_integer(count));
    if (images == 0) return std::string("primary");
    // The count is taken without the new image: the second image is "pose 1", the third "pose 2".
    return "pose " + std::to_string(images);
}

Result<std::string> choose_reference_label(sqlite::Connection& db,
                                           std::string_view asset_version_id,
                                           const std::optional<std::string>& label) {
    if (label && !is_blank(*label)) return *label;
    return next_reference_label(db, asset_version_id);
}

}  // namespace tolvane::imagegen
