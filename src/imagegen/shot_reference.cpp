/*
 * Turns a shot's bindings into the image bytes a render sends. The gathering walks subject,
 * location and items through one lambda, which picks an image id and passes it to the loader. The
 * loader checks the row before it touches the file, then uses the stored size to decide whether
 * the image is shrunk, enlarged or sent as it is. The first failure leaves through TRY, so a
 * partly filled list is never returned.
 */
#include "imagegen/shot_reference.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "imagegen/reference_bytes.hpp"
#include "imagegen/reference_size.hpp"
#include "infra/log.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_render_sources.hpp"
#include "storyboard/shot_bindings.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

namespace {

constexpr std::string_view LOG_TARGET = "storyboard_shot_imagegen";
// The comparison is strict, so a long side of exactly 1024 is not enlarged. From there up to
// REFERENCE_MAX_SIDE an image is sent untouched.
constexpr std::uint32_t UPSCALE_BELOW = 1024;
constexpr float UPSCALE_LONG_SIDE = 1536.0F;

// Rounds to the nearest pixel. The upper limit must be tested before the cast, because converting
// a float beyond the integer's range is undefined. A result that rounds to 0 becomes 1.
std::uint32_t scaled_side(std::uint32_t side, float scale) {
    const float scaled = std::round(static_cast<float>(side) * scale);
    if (scaled >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return std::max(std::uint32_t{1}, static_cast<std::uint32_t>(scaled));
}

// Gives the phrases for failures while reading, decoding and encoding: for "item" they are "item
// reference", "item reference image" and "item source".
ReferenceWording wording_of(std::string_view role) {
    return {.read = fmt::format("{} reference", role),
            .decode = fmt::format("{} reference image", role),
            .encode = fmt::format("{} source", role)};
}

// The pin, else the version's starred image.
Result<std::optional<std::string>> chosen_image(storyboard::StoryboardDb& db,
                                                const std::optional<std::string>& pin,
                                                const std::optional<std::string>& version) {
    // A pin wins without a query; whether its row exists and is rendered is found out only in
    // load_shot_reference.
    if (pin) return pin;
    // No pin and no version is a success with no value, which lets the caller skip the binding.
    if (!version) return std::optional<std::string>{};
    return storyboard::starred_reference_image_id(db, *version);
}

}  // namespace

Result<ShotReference> load_shot_reference(storyboard::StoryboardDb& db, std::string_view project_id,
                                          std::string_view image_id, std::string_view role,
                                          bool upscale_small) {
    const storyboard::RenderReferenceRow row = TRY(storyboard::render_reference_row(db, image_id));
    // Tested before the size, since an unfinished image may have none yet: the user is then told
    // to wait instead of getting a database error.
    if (row.status != "rendered") {
        return std::unexpected(AppError::invalid_input(
            fmt::format("{} reference image is not yet rendered — wait or pick another", role)));
    }
    // A rendered row without a size is an inconsistent record, not a bad choice by the user, hence
    // the database error here and for the height.
    if (!row.width)
        return std::unexpected(
            AppError::database(fmt::format("{} source image is missing width", role)));
    if (!row.height)
        return std::unexpected(
            AppError::database(fmt::format("{} source image is missing height", role)));
    const vips_image::ImageSize stored{static_cast<std::uint32_t>(*row.width),
                                       static_cast<std::uint32_t>(*row.height)};
    const auto file = storyboard::reference_images_dir(project_id) / row.image_path;
    const std::uint32_t long_side = std::max(stored.width, stored.height);
    // Either side can be the long one. With upscaling on, 3000×1500 is shrunk, 800×600 is enlarged
    // and 1500×1000 is neither. The two flags are never both true.
    const bool downsampled = long_side > REFERENCE_MAX_SIDE;
    const bool upsampled = !downsampled && upscale_small && long_side < UPSCALE_BELOW;

    // Starts with the stored size, which is replaced below only when the image is resized, so
    // width and height describe the bytes actually sent.
    ShotReference reference{.image_id = std::string(image_id),
                            .asset_version_id = row.asset_version_id,
                            .role = std::string(role),
                            .file = file,
                            .bytes = {},
                            .width = stored.width,
                            .height = stored.height};
    if (downsampled || upsampled) {
        std::optional<vips_image::ImageSize> target;
        if (downsampled) {
            // No result means no usable size, and the load ends before the file is read. Enlarged
            // images do not pass this check.
            target = fit_reference_size(stored.width, stored.height);
            if (!target) {
                return std::unexpected(AppError::invalid_input(
                    fmt::format("{} reference image is smaller than 16×16 — pick another", role)));
            }
        } else {
            // One factor for both sides keeps the proportions: 800×600 gives 1536 / 800 = 1.92 and
            // so 1536×1152.
            const float scale = UPSCALE_LONG_SIDE / static_cast<float>(long_side);
            target = vips_image::ImageSize{scaled_side(stored.width, scale),
                                           scaled_side(stored.height, scale)};
        }
        reference.bytes = TRY(resized_reference_png(file, *target, wording_of(role)));
        reference.width = target->width;
        reference.height = target->height;
    } else {
        reference.bytes = TRY(stored_reference_bytes(file, wording_of(role)));
    }
    // Written only once the bytes are ready, so a failed load leaves no such entry.
    log::write(log::Level::Info, LOG_TARGET, "loaded reference image",
               {{"role", std::string(role)},
                {"image_id", std::string(image_id)},
                {"file", file.string()},
                {"asset_version_id", row.asset_version_id},
                {"starred", row.starred},
                {"on_disk_w", stored.width},
                {"on_disk_h", stored.height},
                {"sent_w", reference.width},
                {"sent_h", reference.height},
                {"bytes", reference.bytes.size()},
                {"downsampled", downsampled},
                {"upsampled", upsampled}});
    return reference;
}

Result<std::vector<ShotReference>> gather_shot_references(storyboard::StoryboardDb& db,
                                                          const storyboard::ShotBindings& bindings,
                                                          GatherFlags flags) {
    std::vector<ShotReference> references;
    if (!flags.use_references) return references;
    // Appends in call order. A binding without an image adds nothing and still succeeds, so a
    // position in the list does not identify an item; the role has to be read from the entry.
    const auto add = [&](const std::optional<std::string>& pin,
                         const std::optional<std::string>& version,
                         std::string_view role) -> Result<void> {
        const std::optional<std::string> image = TRY(chosen_image(db, pin, version));
        if (image) {
            references.push_back(TRY(
                load_shot_reference(db, bindings.project_id, *image, role, flags.upscale_small)));
        }
        return {};
    };
    TRY(add(bindings.subject_reference_image_id, bindings.subject_asset_version_id, "subject"));
    // Leaves before the location and items are looked up, so a problem with one of them cannot
    // fail a subject-only gather.
    if (flags.subject_only) return references;
    TRY(add(bindings.location_reference_image_id, bindings.location_asset_version_id, "location"));
    // An item's version is passed as always present, so an item without a pin always leads to a
    // starred-image lookup.
    for (const storyboard::ItemBinding& item : bindings.items)
        TRY(add(item.reference_image_id, std::optional<std::string>(item.asset_version_id),
                "item"));
    return references;
}

}  // namespace tolvane::imagegen
