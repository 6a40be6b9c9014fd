#pragma once
// A reference image as a shot render sends it, and the shot's references
// gathered from its bindings.
//
// load_shot_reference reads the row by id (a missing row is DatabaseError
// with SQLite's text), requires it rendered with a stored size, then sends
// the file: fitted down with fit_reference_size when its long side exceeds
// 2048, scaled up to a long side of 1536 when `upscale_small` is set and the
// long side is below 1024, else its bytes unchanged. Every message names
// the role ("subject", "location", "item").
//
// gather_shot_references: nothing when `use_references` is false; else the
// subject (its pin, else its version's starred image), then unless
// `subject_only` the location by the same rule, then each item in binding
// order; bindings with neither are skipped. The first failure is returned.
//
// Blocking (file reads and image work); the connection's thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/shot_bindings.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

struct ShotReference {
    std::string image_id;
    std::string asset_version_id;
    std::string role;
    // The stored file the bytes were read from.
    std::filesystem::path file;
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;  // as sent
    std::uint32_t height = 0;
};

Result<ShotReference> load_shot_reference(storyboard::StoryboardDb& db, std::string_view project_id,
                                          std::string_view image_id, std::string_view role,
                                          bool upscale_small);

struct GatherFlags {
    bool use_references = false;
    bool subject_only = false;
    bool upscale_small = false;
};

Result<std::vector<ShotReference>> gather_shot_references(storyboard::StoryboardDb& db,
                                                          const storyboard::ShotBindings& bindings,
                                                          GatherFlags flags);

}  // namespace tolvane::imagegen
