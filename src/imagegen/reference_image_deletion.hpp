#pragma once
// Deleting one reference image: its row, every shot pin in the project that
// names it (the shot's subject and location pins and its items' pins, cleared
// in the same transaction so no shot is left pointing at a missing image),
// then its file. Deleting an id the project does not have succeeds and does
// nothing; a file already gone is fine.
//
// Errors: a locked image is InvalidInput "image is locked — unlock before
// deleting" and nothing changes; a database failure is DatabaseError and
// nothing changes. A file that cannot be removed after the commit stays
// behind unreferenced, without an error.
// Threads: any; its own connection.

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

Result<void> delete_reference_image(std::string_view project_id, std::string_view image_id);

}  // namespace tolvane::imagegen
