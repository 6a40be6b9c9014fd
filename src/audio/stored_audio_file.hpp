#pragma once
// Removing a project's stored audio file by the name a row keeps for it. The
// name is placed with project_audio_file_path, so only its last component is
// used and the file always lies in the project's audio folder; a name that
// leaves nothing but the folder itself removes nothing (unlink never removes a
// folder). A missing file, or any other failure, is ignored: the callers drop
// the row either way.
// Threads: any; blocking.

#include <string_view>

namespace tolvane::audio {

void remove_stored_audio_file(std::string_view project_id, std::string_view stored_name);

}  // namespace tolvane::audio
