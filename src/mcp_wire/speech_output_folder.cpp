/*
 * Decides from the name alone whether a file holds the speech audio of a session.
 */
#include "mcp_wire/speech_output_folder.hpp"

namespace tolvane::mcp_wire {

bool is_speech_file_name(std::string_view name) {
    // Strictly longer than 5 + 4 = 9 characters, so a bare "sess_.wav" without a session id is
    // refused.
    return name.size() > SPEECH_FILE_PREFIX.size() + SPEECH_FILE_SUFFIX.size() &&
           name.starts_with(SPEECH_FILE_PREFIX) && name.ends_with(SPEECH_FILE_SUFFIX);
}

}  // namespace tolvane::mcp_wire
