#pragma once
// The label of a version's new reference image: the caller's own when it has
// a non-blank character (kept as given), else "primary" for the version's
// first image and "pose N" after N images of any status.
//
// Errors: DatabaseError with SQLite's text. Threads: the connection's.

#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::imagegen {

Result<std::string> next_reference_label(sqlite::Connection& db, std::string_view asset_version_id);

Result<std::string> choose_reference_label(sqlite::Connection& db,
                                           std::string_view asset_version_id,
                                           const std::optional<std::string>& label);

}  // namespace tolvane::imagegen
