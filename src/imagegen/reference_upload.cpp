/*
 * Runs an upload in two halves. The calling thread checks the version, picks the id and makes the
 * folder; the blocking pool then imports the file, and record_upload follows with the row. The
 * file is written before the row, so a stored row has its image, and a failure up to the insert
 * has just the file to clean up.
 */
#include "imagegen/reference_upload.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "imagegen/reference_import.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/reference_render_rows.hpp"
#include "storyboard/reference_render_sources.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

namespace {

namespace fs = std::filesystem;
using storyboard::UploadAssetReferenceImageInput;
using Uploaded = Result<storyboard::AssetReferenceImage>;

// After the import: the row, or the file removed with the failure.
Uploaded record_upload(storyboard::StoryboardDb& db, const UploadAssetReferenceImageInput& input,
                       const std::string& image_id, const fs::path& destination,
                       Result<Result<ImportedImage>> imported, const Clock& clock) {
    // Two layers of failure become one: the outer Result says whether the task completed, the
    // inner one how the import itself went.
    Result<ImportedImage> image =
        imported ? std::move(*imported)
                 : std::unexpected(
                       AppError::internal("image task panicked: " + imported.error().text()));
    if (image) {
        // The casts to 32 bits lose nothing, as the import keeps both sides within
        // REFERENCE_MAX_SIDE.
        auto inserted = storyboard::insert_uploaded_reference_image(
            db, input, image_id,
            {.file_size = static_cast<std::int64_t>(image->file_size),
             .width = static_cast<std::int32_t>(image->width),
             .height = static_cast<std::int32_t>(image->height)},
            rfc3339_utc(clock.now()));
        // A failed insert is moved into image so that it shares the cleanup below with a failed
        // import.
        if (!inserted) image = std::unexpected(std::move(inserted).error());
    }
    if (!image) {
        // The removal's own error is dropped so the caller sees the original one; a file that was
        // never written is no error to remove.
        std::error_code ignored;
        fs::remove(destination, ignored);
        return std::unexpected(std::move(image).error());
    }
    return storyboard::load_reference_image(db, input.project_id, image_id);
}

}  // namespace

command::Deferred<Uploaded> upload_reference_image(const UploadAssetReferenceImageInput& input,
                                                   Runtime& runtime, const Clock& clock) {
    auto db = TRY(storyboard::open_storyboard_db(input.project_id));
    // Called for its error alone; the prompt it loads is not used here.
    TRY(storyboard::load_version_reference_prompt(db, input.project_id, input.asset_version_id));

    // Chosen before the import because it names both the file and the row.
    const std::string image_id = uuid_v4();
    const fs::path folder = storyboard::reference_images_dir(input.project_id);
    std::error_code made;
    // A folder that already exists is not an error.
    fs::create_directories(folder, made);
    if (made) return std::unexpected(AppError(IoError::from_error_code(made)));
    const fs::path destination = folder / (image_id + ".png");

    // The connection goes with the import and is used again once it is done.
    auto kept = std::make_shared<storyboard::StoryboardDb>(std::move(db));
    // The continuation runs after this function may have returned, so it holds copies of the
    // input, id and path and shares ownership of the connection. The clock is held by reference
    // and must outlive the upload.
    return command::Deferred<Uploaded>::after(
        runtime.spawn_blocking([source = fs::path(input.source_path), destination] {
            return import_reference_image(source, destination);
        }),
        [kept, input, image_id, destination, &clock](Result<Result<ImportedImage>> imported) {
            return record_upload(*kept, input, image_id, destination, std::move(imported), clock);
        });
}

}  // namespace tolvane::imagegen
