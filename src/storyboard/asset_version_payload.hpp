#pragma once
// An asset version's structured payload (`promptkit_json`) as stored: empty or
// NULL means the version was never structured, it is freeform. What a payload
// must hold is the prompt kit's to check; these only read and write the row.
//
// Threads: the caller's, with the caller's connection.

#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// The payload text, "" when none. DatabaseError "Query returned no rows" for
// an unknown version.
Result<std::string> read_asset_payload(StoryboardDb& db, std::string_view version_id);

// The asset type of the version's asset. DatabaseError "Query returned no
// rows" for an unknown version.
Result<std::string> asset_type_of_version(StoryboardDb& db, std::string_view version_id);

// Stores the payload as given. InvalidInput "this asset version no longer
// exists — reopen the asset and try again" when no row changes.
Result<void> store_asset_payload(StoryboardDb& db, std::string_view version_id,
                                 std::string_view payload);

struct StructuredAsset {
    std::string asset_id;
    std::string asset_type;
    // "" when none.
    std::string payload;
    // The name of this version, which stands in for a blank payload name.
    std::string version_name;
};

// The version's asset and payload. DatabaseError "Query returned no rows" for
// an unknown version.
Result<StructuredAsset> load_structured_asset(StoryboardDb& db, std::string_view version_id);

}  // namespace tolvane::storyboard
