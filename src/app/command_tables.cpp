/*
 * Gathers the modules' command tables into one list and merges that list into the single table
 * that commands are looked up in. The list is built first and handed to the merge, which either
 * yields the table or ends the program. Both results live in function-local statics, so the first
 * call builds them, threads arriving meanwhile wait, and later calls get the same object back.
 */
#include "app/command_tables.hpp"

#include <vector>

#include "app/commands.hpp"
#include "app/startup.hpp"
#include "audio/commands.hpp"
#include "audio_narration/commands.hpp"
#include "auth/commands.hpp"
#include "autocomplete/commands.hpp"
#include "chat/commands.hpp"
#include "comfy_workflows/commands.hpp"
#include "documents/commands.hpp"
#include "embedding/commands.hpp"
#include "export/commands.hpp"
#include "export_audio/commands.hpp"
#include "export_pdf/commands.hpp"
#include "export_video/commands.hpp"
#include "imagegen/commands.hpp"
#include "imagegen_figcount/commands.hpp"
#include "ipc/command_catalogue.hpp"
#include "knowledge/commands.hpp"
#include "local_llm/commands.hpp"
#include "local_llm/context_commands.hpp"
#include "local_llm/suggest_commands.hpp"
#include "local_tts/commands.hpp"
#include "local_tts_codec/commands.hpp"
#include "local_tts_speech/commands.hpp"
#include "memory/commands.hpp"
#include "memory/gpu_commands.hpp"
#include "model_download/commands.hpp"
#include "model_providers/commands.hpp"
#include "project/commands.hpp"
#include "promptkit/commands.hpp"
#include "research/commands.hpp"
#include "storyboard/commands.hpp"
#include "telemetry/commands.hpp"

namespace tolvane::app {

// The span returned views the static vector, and the inner spans view the modules' own arrays, so
// those arrays must have static storage too. A table left out of this list does not reach the
// merge.
std::span<const std::span<const command::Command>> command_tables() {
    // The order here does not set a command's position, which each entry carries itself: the first
    // table listed holds positions 0 and 1 but also 252 and 253.
    static const std::vector<std::span<const command::Command>> tables = {
        app::command_table(),
        project::command_table(),
        documents::command_table(),
        storyboard::command_table(),
        telemetry::command_table(),
        auth::command_table(),
        audio::command_table(),
        audio::narration::command_table(),
        model_download::command_table(),
        promptkit::command_table(),
        imagegen::command_table(),
        imagegen::comfy::command_table(),
        imagegen::figcount::command_table(),
        local_llm::command_table(),
        memory::command_table(),
        memory::gpu_command_table(),
        local_llm::context_command_table(),
        local_llm::suggest_command_table(),
        autocomplete::command_table(),
        embedding::command_table(),
        local_tts::command_table(),
        local_tts_codec::command_table(),
        local_tts::speech::command_table(),
        knowledge::command_table(),
        chat::command_table(),
        model_providers::command_table(),
        research::command_table(),
        export_::command_table(),
        export_::pdf::command_table(),
        export_::audio::command_table(),
        export_::video::command_table(),
    };
    return tables;
}

const ipc::CommandTable& all_commands() {
    static const ipc::CommandTable table = [] {
        auto merged = ipc::CommandTable::merge(command_tables());
        // The next line dereferences merged, which is valid only because fatal does not return.
        if (!merged) fatal("the command tables do not merge: " + merged.error());
        // The move is needed because *merged is not a plain local variable: without it the table
        // would be copied.
        return std::move(*merged);
    }();
    return table;
}

}  // namespace tolvane::app
