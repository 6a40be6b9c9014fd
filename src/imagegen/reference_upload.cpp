#include "imagegen/reference_upload.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "imagegen/reference_image_rows.hpp"
#include "imagegen/reference_import.hpp"
#include "imagegen/reference_label.hpp"
#include "imagegen/version_reference_prompt.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"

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

Result<void> insert_uploaded_row(sqlite::Connection& db,
                                 const UploadAssetReferenceImageInput& input,
                                 std::string_view image_id, const ImportedImage& image,
                                 std::string_view now) {
    auto transaction = TRY(sqlite::Transaction::begin_immediate(db));
    // Inside the write lock, so two uploads at once never take the same default label.
    const std::string label = TRY(choose_reference_label(db, input.asset_version_id, input.label));
    auto starred = TRY(db.prepare(
        "SELECT COUNT(*) FROM asset_reference_images WHERE asset_version_id = ?1 AND starred = 1"));
    TRY(starred.bind_all(input.asset_version_id));
    const bool first_star = TRY(storyboard::single_integer(starred)) == 0;
    TRY(db.execute(
        "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
        "image_path, label, starred, locked, uploaded_by_user, width, height, "
        "file_size, created_at, rendered_at, schema_version, backend) VALUES (?1, ?2, "
        "?3, 'rendered', ?4, ?5, ?6, 0, 1, ?7, ?8, ?9, ?10, ?10, 1, ?11)",
        image_id, input.asset_version_id, input.project_id, std::string(image_id) + ".png", label,
        first_star, std::int64_t{image.width}, std::int64_t{image.height},
        static_cast<std::int64_t>(image.file_size), now, UPLOAD_BACKEND));
    TRY(transaction.commit());
    return {};
}

}  // namespace

Result<storyboard::AssetReferenceImage> upload_reference_image(
    const UploadAssetReferenceImageInput& input, Runtime& runtime, const Clock& clock) {
    auto db = TRY(project::open_project_db(input.project_id));
    TRY(load_version_reference_prompt(db, input.project_id, input.asset_version_id));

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
        auto inserted = insert_uploaded_row(db, input, image_id, *image, rfc3339_utc(clock.now()));
        if (!inserted) image = std::unexpected(std::move(inserted).error());
    }
    if (!image) {
        remove_file();
        return std::unexpected(std::move(image).error());
    }
    return load_reference_image(db, input.project_id, image_id);
}

}  // namespace tolvane::imagegen
