/*
 * Tests a payload by reading it as the record of its version's asset type, then drops that record
 * and stores the trimmed text itself.
 */
#include "promptkit/asset_payload.hpp"

#include <string>

#include "infra/unicode_space.hpp"
#include "promptkit/structured_record.hpp"
#include "storyboard/asset_version_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {

Result<void> write_asset_payload(storyboard::StoryboardDb& db, std::string_view version_id,
                                 std::string_view payload) {
    const std::string_view trimmed = trim_unicode_space(payload);
    // A blank payload skips the type look-up and the check, so clearing a version also works when
    // its old payload does not read.
    if (!trimmed.empty()) {
        const std::string asset_type = TRY(storyboard::asset_type_of_version(db, version_id));
        if (auto record = read_structured(asset_type, trimmed); !record) {
            return std::unexpected(AppError::invalid_input(
                "this " + asset_type +
                "'s structured data is malformed: " + record.error().display()));
        }
    }
    return storyboard::store_asset_payload(db, version_id, trimmed);
}

}  // namespace tolvane::promptkit
