#pragma once
// An asset version's structured payload (`promptkit_json`): empty or NULL
// means the version was never structured, it is freeform.
//
// Threads: the caller's, with the caller's connection.

#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::promptkit {

// The payload text, "" when none. DatabaseError "Query returned no rows" for
// an unknown version.
Result<std::string> read_asset_payload(sqlite::Connection& db, std::string_view version_id);

// Stores the payload trimmed of Unicode white space; an empty text clears it
// to "". A non-empty text must read as the record of the version's asset type:
// InvalidInput "this {type}'s structured data is malformed: {e}" otherwise,
// and nothing is stored. DatabaseError "Query returned no rows" when the type
// look-up finds no version; InvalidInput "this asset version no longer exists
// — reopen the asset and try again" when the update changes no row.
Result<void> write_asset_payload(sqlite::Connection& db, std::string_view version_id,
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
Result<StructuredAsset> load_structured_asset(sqlite::Connection& db, std::string_view version_id);

}  // namespace tolvane::promptkit
