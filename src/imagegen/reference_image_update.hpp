#pragma once
// Starring, locking and relabelling one reference image, all in one write
// transaction; a field the input leaves out is not touched. Starring moves the
// star: the version's other images lose theirs first, since the unique starred
// index refuses a second one. Any state can be changed (a 'generating' image
// too), and the label is stored as given, untrimmed.
//
// Errors: an image that is not the project's is DatabaseError "reference image
// not found: {database message}"; any statement failing rolls the whole update
// back and is DatabaseError. The re-read after the commit can fail too; the
// change then stays stored.
// Threads: any; its own connection.

#include "infra/result.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::imagegen {

Result<storyboard::AssetReferenceImage> update_asset_reference_image(
    const storyboard::UpdateAssetReferenceImageInput& input);

}  // namespace tolvane::imagegen
