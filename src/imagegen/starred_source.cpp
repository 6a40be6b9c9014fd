#include "imagegen/starred_source.hpp"

#include <algorithm>
#include <array>

#include "imagegen/reference_bytes.hpp"
#include "imagegen/reference_size.hpp"
#include "infra/log.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

namespace {

constexpr std::string_view LOG_TARGET = "storyboard_imagegen";

constexpr std::array<std::string_view, 6> COLUMNS = {"id",     "image_path", "width",
                                                     "height", "status",     "seed_used"};

struct StarredRow {
    std::string id;
    std::string image_path;
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::string status;
    std::optional<std::int64_t> seed_used;
};

Result<std::optional<StarredRow>> starred_row(sqlite::Connection& db,
                                              std::string_view asset_version_id) {
    auto select = TRY(db.prepare(
        "SELECT id, image_path, width, height, status, seed_used FROM asset_reference_images "
        "WHERE asset_version_id = ?1 AND starred = 1"));
    TRY(select.bind_all(asset_version_id));
    if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
    storyboard::RowReader read(select, COLUMNS);
    StarredRow row;
    row.id = TRY(read.text());
    row.image_path = TRY(read.text());
    row.width = TRY(read.optional_int32());
    row.height = TRY(read.optional_int32());
    row.status = TRY(read.text());
    row.seed_used = TRY(read.optional_int64());
    return row;
}

const ReferenceWording WORDING{
    .read = "reference image", .decode = "reference image", .encode = "reference"};

}  // namespace

Result<StarredSource> load_starred_source(sqlite::Connection& db, std::string_view project_id,
                                          std::string_view asset_version_id) {
    const std::optional<StarredRow> row = TRY(starred_row(db, asset_version_id));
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
    const bool normalized = std::max(stored.width, stored.height) > REFERENCE_MAX_SIDE;
    if (!normalized) {
        source.bytes = TRY(stored_reference_bytes(file, WORDING));
    } else {
        const auto fitted = fit_reference_size(stored.width, stored.height);
        if (!fitted) {
            return std::unexpected(AppError::invalid_input(
                "starred reference image is smaller than 16×16 — pick another"));
        }
        source.bytes = TRY(resized_reference_png(file, *fitted, WORDING));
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
