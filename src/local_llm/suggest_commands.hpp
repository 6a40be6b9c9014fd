#pragma once
// The table of logit_suggest, abort_chat_inference and system_total_ram_gb.
//
// logit_suggest holds the memory manager's heavy-service slot for `llm` for
// its whole run, reloads (and first downloads) the models when the status is
// Idle or Downloaded, and generates on the blocking pool while it holds the
// main pipeline's slot. Its errors reach the interface as the kind's user
// sentence: InvalidInput "model not ready: {status}" as it is, every
// InternalError (the slot's refusal, the load's error, "pipeline not
// loaded", the suggestion's texts with the prompt refusals) as the fixed
// sentence, its text in the log.

#include <span>
#include <string>

#include "local_llm/records.hpp"

namespace tolvane::command {
struct Command;
}

namespace tolvane::local_llm {

std::span<const command::Command> suggest_command_table();

// The status as "model not ready: {}" names it: "Loading",
// "Downloading { pct: 42 }", "Error { message: \"...\" }".
std::string status_debug_text(const LlmStatus& status);

}  // namespace tolvane::local_llm
