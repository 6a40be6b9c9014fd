#pragma once
// An image file of the user's own added to an asset version's references:
// the version checked against the project before any file is touched, the
// file imported on the blocking pool as "{new id}.png" in the references
// folder, then, in one BEGIN IMMEDIATE transaction, the label chosen and the
// row inserted 'rendered', uploaded_by_user 1, backend "upload", with the
// written file's size and starred exactly when the version had no starred
// image (so two first uploads never trip the unique starred index).
//
// Errors: those of load_version_reference_prompt and import_reference_image;
// IoError when the references folder cannot be made; InternalError "image
// task panicked: {error}" when the import task does not complete; database
// failures of the label, count, insert or commit. Every failure before the
// commit removes the file and leaves no row; a failed re-read after the
// commit keeps both. Threads: any; it checks the version on the calling
// thread and answers from the blocking pool once the import is done (the row
// is written there), holding no thread while the import runs.

#include "command/deferred.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "infra/runtime.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::imagegen {

command::Deferred<Result<storyboard::AssetReferenceImage>> upload_reference_image(
    const storyboard::UploadAssetReferenceImageInput& input, Runtime& runtime,
    const Clock& clock = system_clock());

}  // namespace tolvane::imagegen
