#pragma once
// Writing an asset version's structured payload (`promptkit_json`), checked
// against the record of its asset's type; the storyboard store keeps the row.
//
// Threads: the caller's, with the caller's connection.

#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {

// Stores the payload trimmed of Unicode white space; an empty text clears it
// to "". A non-empty text must read as the record of the version's asset type:
// InvalidInput "this {type}'s structured data is malformed: {e}" otherwise,
// and nothing is stored. DatabaseError "Query returned no rows" when the type
// look-up finds no version; InvalidInput "this asset version no longer exists
// — reopen the asset and try again" when the update changes no row.
Result<void> write_asset_payload(storyboard::StoryboardDb& db, std::string_view version_id,
                                 std::string_view payload);

}  // namespace tolvane::promptkit
