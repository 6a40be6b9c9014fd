// The writing-context files' commands. They are synchronous: one small file
// read or written per call. Failures answer with the file error's own text
// (an unknown project with the project check's sentence).

#include "local_llm/context_commands.hpp"

#include "command/routed.hpp"
#include "local_llm/llm_context.hpp"

namespace tolvane::local_llm {
namespace {

using command::Mode;
using command::routed;
using llm_context::ContextType;

template <class T>
TextResult<T> as_text(Result<T> outcome) {
    if (!outcome) return std::unexpected(outcome.error().io_text());
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(*outcome);
    }
}

TextResult<std::string> get_llm_context(std::string_view project_id, ContextType context_type) {
    return as_text(llm_context::load_llm_context(project_id, context_type));
}

TextResult<void> save_llm_context(std::string_view project_id, ContextType context_type,
                                  std::string_view content) {
    return as_text(llm_context::save_llm_context(project_id, context_type, content));
}

TextResult<std::string> reset_llm_context(std::string_view project_id, ContextType context_type) {
    return as_text(llm_context::reset_llm_context(project_id, context_type));
}

constexpr command::Command COMMANDS[] = {
    routed<&get_llm_context>(159, "get_llm_context", Mode::Sync, "",
                             {"project_id", "context_type"}),
    routed<&save_llm_context>(160, "save_llm_context", Mode::Sync, "",
                              {"project_id", "context_type", "content"}),
    routed<&reset_llm_context>(161, "reset_llm_context", Mode::Sync, "",
                               {"project_id", "context_type"}),
};

}  // namespace

std::span<const command::Command> context_command_table() {
    return COMMANDS;
}

}  // namespace tolvane::local_llm
