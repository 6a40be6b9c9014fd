/*
 * A version's starred image is looked up, checked and turned into the bytes an image-to-image
 * render sends, together with the size of those bytes. The row is judged before the file is
 * touched, so an absent or unfinished image is refused without reading from disk. Whether the file
 * goes out unchanged or resized depends on the size stored in the row.
 */
#include "imagegen/starred_source.hpp"

#include <algorithm>

#include "imagegen/reference_bytes.hpp"
#include "imagegen/reference_size.hpp"
#include "infra/log.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_render_sources.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

namespace {

constexpr std::string_view LOG_TARGET = "storyboard_imagegen";

// Nouns for the loaders' error texts, as in "reference image read failed" and "failed to re-encode
// reference".
const ReferenceWording WORDING{
    .read = "reference image", .decode = "reference image", .encode = "reference"};

}  // namespace

Result<StarredSource> load_starred_source(storyboard::StoryboardDb& db, std::string_view project_id,
                                          std::string_view asset_version_id) {
    const std::optional<storyboard::StarredReferenceRow> row =
        TRY(storyboard::starred_reference_row(db, asset_version_id));
    if (!row) {
        return std::unexpected(
            AppError::invalid_input("no starred reference image for this version — generate one "
                                    "first or disable use_starred_as_reference"));
    }
    if (row->status != "rendered") {
        return std::unexpected(AppError::invalid_input(
            "starred reference image is not yet rendered — wait or pick another"));
    }
    if (!row->width)
        return std::unexpected(AppError::invalid_input("starred image is missing width"));
    if (!row->height)
        return std::unexpected(AppError::invalid_input("starred image is missing height"));
    const vips_image::ImageSize stored{static_cast<std::uint32_t>(*row->width),
                                       static_cast<std::uint32_t>(*row->height)};
    const auto file = storyboard::reference_images_dir(project_id) / row->image_path;

    StarredSource source{.id = row->id,
                         .image_path = row->image_path,
                         .bytes = {},
                         .width = stored.width,
                         .height = stored.height,
                         .seed_used = row->seed_used};
    // The limit itself still passes: 2048x1024 is sent byte for byte, 2049x1024 is resized.
    const bool normalized = std::max(stored.width, stored.height) > REFERENCE_MAX_SIDE;
    if (!normalized) {
        source.bytes = TRY(stored_reference_bytes(file, WORDING));
    } else {
        const auto fitted = fit_reference_size(stored.width, stored.height);
        // Asked just for images above the limit; a small one that needs no resizing does not meet
        // this refusal.
        if (!fitted) {
            return std::unexpected(AppError::invalid_input(
                "starred reference image is smaller than 16×16 — pick another"));
        }
        source.bytes = TRY(resized_reference_png(file, *fitted, WORDING));
        // The size must follow the resized picture, since it describes the bytes sent and no
        // longer the stored file.
        source.width = fitted->width;
        source.height = fitted->height;
    }
    log::write(log::Level::Info, LOG_TARGET, "loaded starred reference",
               {{"on_disk_w", stored.width},
                {"on_disk_h", stored.height},
                {"sent_w", source.width},
                {"sent_h", source.height},
                {"bytes", source.bytes.size()},
                {"normalized", normalized}});
    return source;
}

}  // namespace tolvane::imagegen
