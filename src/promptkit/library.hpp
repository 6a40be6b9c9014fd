#pragma once
// The library a compile resolves its ids against, built afresh from the
// project database for each compile and dropped after it: every structured
// asset as its record, and an index of every asset of the project,
// structured or not. All maps are ordered by asset id, byte by byte.
//
// Threads: the caller's, with the caller's connection.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "promptkit_compiler/library_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {

struct AssetIndexEntry {
    // The current version's name; empty without a current version.
    std::string name;
    // As stored.
    std::string asset_type;
    // The current payload is not blank and reads as the asset's type.
    bool structured = false;
};

struct PromptkitLibrary : LibraryRecords {
    std::map<std::string, AssetIndexEntry, std::less<>> index;
};

// Every asset of the project. A structured record's id is the asset id, its
// name the payload's when that is not blank (else the version's), and its
// reference field the starred rendered image. A payload that does not read is
// logged (target "promptkit") and counts as unstructured. A database failure
// ends the load: DatabaseError, nothing partial.
Result<PromptkitLibrary> load_library(storyboard::StoryboardDb& db, std::string_view project_id);

}  // namespace tolvane::promptkit
