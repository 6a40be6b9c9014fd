#pragma once
// The reference-image rows that a generation run or an upload writes: the
// label of a version's new image, the 'generating' row a run inserts, the
// seed it keeps in step, how the run ends the row, and the 'rendered' row of
// an uploaded file.
//
// Errors: DatabaseError with SQLite's text unless a function says otherwise.
// Threads: the connection's, or any where the operation opens its own.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

// What an uploaded image records as its backend: no model made it.
inline constexpr std::string_view UPLOAD_BACKEND = "upload";

// The label of a version's new reference image: the caller's own when it has
// a non-blank character (kept as given), else "primary" for the version's
// first image and "pose N" after N images of any status.
Result<std::string> next_reference_label(StoryboardDb& db, std::string_view asset_version_id);
Result<std::string> choose_reference_label(StoryboardDb& db, std::string_view asset_version_id,
                                           const std::optional<std::string>& label);

// A generation run's row, inserted 'generating', unstarred, unlocked and not
// uploaded by the user, with these of its fields: id, version, project,
// image_path, label, prompt_used, seed_used, the size asked of the model,
// the style and subject LoRAs, the source image, created_at, backend and the
// workflow; the others keep the table's defaults.
Result<void> insert_reference_render(StoryboardDb& db, const AssetReferenceImage& row);

// Rewrites the row's seed_used (the figure count's re-rolls keep it in step).
Result<void> store_reference_seed(StoryboardDb& db, std::string_view image_id, std::int64_t seed);

// The stored file of a rendered or uploaded image: its byte size and its
// pixel size as the written file gives it, not the size asked of the model.
struct StoredReferenceFile {
    std::int64_t file_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// finish_reference_render records the stored file: status 'rendered', the
// file's sizes and rendered_at; and, in the same write transaction, stars the
// image when its version has no other starred image. The write lock is taken
// before the version is looked at, so two first renders of one version
// finishing at once both succeed and exactly one of them is starred.
//
// fail_reference_render records a failed render: status 'error' and its text.
//
// An id the project does not have is DatabaseError "Query returned no rows";
// any other database failure is DatabaseError and the row is left as it was.
// Each call opens its own connection.
Result<void> finish_reference_render(std::string_view project_id, std::string_view image_id,
                                     const StoredReferenceFile& file,
                                     std::chrono::system_clock::time_point rendered_at);
Result<void> fail_reference_render(std::string_view project_id, std::string_view image_id,
                                   std::string_view error_message);

// An uploaded file's row, in one BEGIN IMMEDIATE transaction: the label
// chosen, then the row inserted 'rendered', uploaded_by_user 1, backend
// UPLOAD_BACKEND, named "{image_id}.png", with `now` as both its creation and
// render time, and starred exactly when the version had no starred image (so
// two first uploads never trip the unique starred index). Nothing is stored
// when any step fails.
Result<void> insert_uploaded_reference_image(StoryboardDb& db,
                                             const UploadAssetReferenceImageInput& input,
                                             std::string_view image_id,
                                             const StoredReferenceFile& file, std::string_view now);

}  // namespace tolvane::storyboard
