#pragma once
// The user's edits of a version's gallery.
//
// update_asset_reference_image: starring, locking and relabelling one reference
// image, all in one write transaction; a field the input leaves out is not
// touched. Starring moves the star: the version's other images lose theirs
// first, since the unique starred index refuses a second one. Any state can be
// changed (a 'generating' image too), and the label is stored as given,
// untrimmed.
//
// Errors: an image that is not the project's is DatabaseError "reference image
// not found: {database message}"; any statement failing rolls the whole update
// back and is DatabaseError. The re-read after the commit can fail too; the
// change then stays stored.
//
// delete_reference_image: deleting one reference image: its row, every shot pin
// in the project that names it (the shot's subject and location pins and its
// items' pins, cleared in the same transaction so no shot is left pointing at a
// missing image), then its file. Deleting an id the project does not have
// succeeds and does nothing; a file already gone is fine. A locked image is
// InvalidInput "image is locked — unlock before deleting" and nothing changes;
// a database failure is DatabaseError and nothing changes. A file that cannot
// be removed after the commit stays behind unreferenced, without an error.
//
// Threads: any; each call opens its own connection.

#include <string_view>

#include "infra/result.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::storyboard {

Result<AssetReferenceImage> update_asset_reference_image(
    const UpdateAssetReferenceImageInput& input);

Result<void> delete_reference_image(std::string_view project_id, std::string_view image_id);

}  // namespace tolvane::storyboard
