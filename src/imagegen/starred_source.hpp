#pragma once
// A version's starred reference image as the source of an image-to-image
// render: its bytes as they are when both stored sides are at most 2048,
// otherwise the file decoded, resized to fit_reference_size and re-encoded as
// PNG. Logs "loaded starred reference" (target storyboard_imagegen) with the
// stored and sent sizes.
//
// The rows are not filtered by project: the caller has checked the version
// with storyboard::load_version_reference_prompt first.
//
// Errors (in the order they are checked):
// - InvalidInput "no starred reference image for this version — generate one
//   first or disable use_starred_as_reference";
// - InvalidInput "starred reference image is not yet rendered — wait or pick
//   another";
// - InvalidInput "starred image is missing width" / "… missing height";
// - IoError "reference image read failed ({error}) — regenerate from text";
// - InvalidInput "starred reference image is smaller than 16×16 — pick
//   another";
// - InvalidInput "reference image could not be decoded ({error}) — regenerate
//   from text"; InternalError "failed to re-encode reference: {error}";
// - DatabaseError for any database failure (a starred row without a file name
//   included).
// Blocking (file read, decode); the run's own task. Threads: the connection's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

struct StarredSource {
    std::string id;
    std::string image_path;
    // The encoded image to send; width and height are its size.
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<std::int64_t> seed_used;
};

Result<StarredSource> load_starred_source(storyboard::StoryboardDb& db, std::string_view project_id,
                                          std::string_view asset_version_id);

}  // namespace tolvane::imagegen
