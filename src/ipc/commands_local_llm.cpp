// Signatures of the local llm commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "local_llm/llm_context.hpp"
#include "local_llm/records.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument logit_suggest_args[] = {{"context"}, {"project_id"}, {"writing_style"}};
constexpr Argument get_llm_context_args[] = {{"project_id"}, {"context_type"}};
constexpr Argument save_llm_context_args[] = {{"project_id"}, {"context_type"}, {"content"}};
constexpr Argument reset_llm_context_args[] = {{"project_id"}, {"context_type"}};
constexpr Argument autocomplete_prefix_args[] = {{"prefix"}, {"limit"}};
constexpr Argument rebuild_autocomplete_for_project_args[] = {{"project_id"}};

constexpr CommandLine LINES[] = {
    {152, "logit_status", Mode::Async, "local language model", "", std::span<const Argument>(),
     &describe<Fallible<tolvane::local_llm::LlmStatus>>},
    {153, "logit_download", Mode::Async, "local language model",
     " Download all AI Assistant models (LLM + RAG + embedding) with unified progress. Does NOT "
     "load into GPU memory — models are loaded lazily on first use.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {154, "logit_delete", Mode::Async, "local language model",
     " Delete the LLM model files from disk. Unloads pipelines and resets status to Idle.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {155, "logit_info", Mode::Async, "local language model", "", std::span<const Argument>(),
     &describe<Fallible<tolvane::local_llm::LlmInfo>>},
    {156, "logit_suggest", Mode::Async, "local language model", "",
     std::span<const Argument>(logit_suggest_args),
     &describe<Fallible<std::string>, std::string, std::optional<std::string>,
               std::optional<std::string>>},
    {157, "abort_chat_inference", Mode::Async, "local language model",
     " Abort any in-flight chat inference. Safe to call even if nothing is running.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {158, "system_total_ram_gb", Mode::Async, "local language model",
     " Expose total system RAM in GB so the frontend can hide features that require a larger model "
     "(e.g. file attachments need the 4B model / ≥12 GB).",
     std::span<const Argument>(), &describe<Fallible<std::uint64_t>>},
    {159, "get_llm_context", Mode::Sync, "local language model", "",
     std::span<const Argument>(get_llm_context_args),
     &describe<Fallible<std::string>, std::string, tolvane::local_llm::llm_context::ContextType>},
    {160, "save_llm_context", Mode::Sync, "local language model", "",
     std::span<const Argument>(save_llm_context_args),
     &describe<Fallible<Unit>, std::string, tolvane::local_llm::llm_context::ContextType,
               std::string>},
    {161, "reset_llm_context", Mode::Sync, "local language model", "",
     std::span<const Argument>(reset_llm_context_args),
     &describe<Fallible<std::string>, std::string, tolvane::local_llm::llm_context::ContextType>},
    {237, "autocomplete_prefix", Mode::Async, "local language model", "",
     std::span<const Argument>(autocomplete_prefix_args),
     &describe<Fallible<std::vector<std::string>>, std::string, std::optional<Size>>},
    {238, "rebuild_autocomplete_for_project", Mode::Async, "local language model", "",
     std::span<const Argument>(rebuild_autocomplete_for_project_args),
     &describe<Fallible<Unit>, std::string>},
};

}  // namespace

std::span<const CommandLine> local_llm_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
