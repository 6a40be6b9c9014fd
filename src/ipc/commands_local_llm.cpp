// The catalogue lines of the local llm commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/unbuilt_commands.hpp"
#include "local_llm/llm_context.hpp"
#include "local_llm/records.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

// In logit_suggest only context is required. project_id and writing_style are both optional
// strings, so exchanging their names would still compile and mislabel the two values.
// Fallible<Unit> on abort_chat_inference means success carries no data, though the signature still
// allows an error text.
constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::string>, std::string, std::optional<std::string>,
            std::optional<std::string>>(156, "logit_suggest", Mode::Async, "local language model",
                                        "", {"context", "project_id", "writing_style"}),
    unbuilt<Fallible<Unit>>(
        157, "abort_chat_inference", Mode::Async, "local language model",
        " Abort any in-flight chat inference. Safe to call even if nothing is running.", {}),
    unbuilt<Fallible<std::uint64_t>>(
        158, "system_total_ram_gb", Mode::Async, "local language model",
        " Expose total system RAM in GB so the frontend can hide features that require a "
        "larger model (e.g. file attachments need the 4B model / ≥12 GB).",
        {}),
};

}  // namespace

// Callers get read-only entries in array order; the merge imposes catalogue order later, by
// position.
std::span<const command::Command> local_llm_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
