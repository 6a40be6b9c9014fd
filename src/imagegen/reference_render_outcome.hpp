#pragma once
// How a generation run ends its 'generating' reference-image row.
//
// finish_reference_render records the stored file: status 'rendered', the
// file's byte size and pixel size (read from the written file, not the size
// asked of the model) and rendered_at; and, in the same write transaction,
// stars the image when its version has no other starred image. The write
// lock is taken before the version is looked at, so two first renders of one
// version finishing at once both succeed and exactly one of them is starred.
//
// fail_reference_render records a failed render: status 'error' and its text.
//
// Errors: an id the project does not have is DatabaseError "Query returned no
// rows"; any other database failure is DatabaseError and the row is left as
// it was. Threads: any; each call opens its own connection.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen {

struct StoredReferenceFile {
    std::int64_t file_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

Result<void> finish_reference_render(std::string_view project_id, std::string_view image_id,
                                     const StoredReferenceFile& file,
                                     std::chrono::system_clock::time_point rendered_at);

Result<void> fail_reference_render(std::string_view project_id, std::string_view image_id,
                                   std::string_view error_message);

}  // namespace tolvane::imagegen
