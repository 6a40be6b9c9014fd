#include "imagegen/reference_upload.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "imagegen/reference_import.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/reference_render_rows.hpp"
#include "storyboard/reference_render_sources.hpp"

namespace tolvane::imagegen {

namespace {

namespace fs = std::filesystem;
using storyboard::UploadAssetReferenceImageInput;

Result<ImportedImage> import_on_blocking_pool(Runtime& runtime, const fs::path& source,
                                              const fs::path& destination) {
    auto imported = runtime
                        .spawn_blocking([source, destination] {
                            return import_reference_image(source, destination);
                        })
                        .get();
    if (!imported)
        return std::unexpected(
            AppError::internal("image task panicked: " + imported.error().text()));
    return std::move(*imported);
}

}  // namespace

Result<storyboard::AssetReferenceImage> upload_reference_image(
    const UploadAssetReferenceImageInput& input, Runtime& runtime, const Clock& clock) {
    auto db = TRY(project::open_project_db(input.project_id));
    TRY(storyboard::load_version_reference_prompt(db, input.project_id, input.asset_version_id));

    const std::string image_id = uuid_v4();
    const fs::path folder = storyboard::reference_images_dir(input.project_id);
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) return std::unexpected(AppError(IoError::from_error_code(made)));
    const fs::path destination = folder / (image_id + ".png");
    auto remove_file = [&destination] {
        std::error_code ignored;
        fs::remove(destination, ignored);
    };

    auto image = import_on_blocking_pool(runtime, input.source_path, destination);
    if (image) {
        auto inserted = storyboard::insert_uploaded_reference_image(
            db, input, image_id,
            {.file_size = static_cast<std::int64_t>(image->file_size),
             .width = static_cast<std::int32_t>(image->width),
             .height = static_cast<std::int32_t>(image->height)},
            rfc3339_utc(clock.now()));
        if (!inserted) image = std::unexpected(std::move(inserted).error());
    }
    if (!image) {
        remove_file();
        return std::unexpected(std::move(image).error());
    }
    return storyboard::load_reference_image(db, input.project_id, image_id);
}

}  // namespace tolvane::imagegen
