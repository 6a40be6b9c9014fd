#pragma once
// The narration rows of a document that a freshly minted sidecar would
// orphan: those holding an audio file, an override text or a pause.
//
// Errors: the AppError of opening the project database or of the query.
// Threads: any; opens its own connection.

#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::mcp_socket {

// Their paragraph ids in the rows' sort order.
Result<std::vector<std::string>> stranded_paragraph_ids(std::string_view project_id,
                                                        std::string_view file_path);

}  // namespace tolvane::mcp_socket
