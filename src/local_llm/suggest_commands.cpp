// The inline suggestion's command and the two small commands beside it. The
// small ones run on the async pool, the suggestion on a thread of its own:
// its load and generation wait on the blocking pool.

#include "local_llm/suggest_commands.hpp"

#include <fmt/format.h>

#include <mutex>
#include <optional>

#include "auth/auth_state.hpp"
#include "command/routed.hpp"
#include "infra/io_error.hpp"
#include "infra/log.hpp"
#include "infra/overloaded.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/task.hpp"
#include "local_llm/app_model_load.hpp"
#include "local_llm/inline_suggestion.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llm_state.hpp"
#include "memory/manager.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::local_llm {
namespace {

using command::managed;
using command::Mode;
using command::routed;

constexpr std::string_view TARGET = "llm";

// Idle and Downloaded reload; Ready goes on; anything else refuses.
std::optional<AppError> refusal_for(const LlmStatus& status) {
    // The accepted states are listed, so Checking, Downloading, Loading and Error are refused, as
    // would be a status added later.
    if (std::holds_alternative<status::Ready>(status) ||
        std::holds_alternative<status::Idle>(status) ||
        std::holds_alternative<status::Downloaded>(status))
        return std::nullopt;
    return AppError::invalid_input("model not ready: " + status_debug_text(status));
}

// Returns only after the load has succeeded or failed, so the caller can go straight on to the
// pipeline.
Result<void> reload(LlmState& state, const LlamaBackendHolder& backend, auth::AuthState& auth,
                    Runtime& runtime) {
    log::write(log::Level::Info, TARGET, "model was unloaded, auto-reloading");
    return load_models_on_request(state, backend, auth, runtime.blocking_executor());
}

// Runs in a fixed order: heavy slot, status check, reload if needed, pipeline lock, generation.
// Each step returns early on failure, and the local guards then release what was taken, the
// pipeline lock before the heavy slot.
Result<std::string> logit_suggest(std::string context, std::optional<std::string> project_id,
                                  std::optional<std::string> writing_style, LlmState& state,
                                  memory::MemoryManager& manager, LlamaBackendHolder& backend,
                                  auth::AuthState& auth, Runtime& runtime) {
    auto heavy = manager.acquire_heavy(memory::ServiceId::Llm);
    if (!heavy) return std::unexpected(AppError::internal(memory::display_text(heavy.error())));

    // One copy serves both checks below, so the refusal and the reload decision cannot disagree if
    // the status changes in between.
    const LlmStatus now = state.status->get();
    if (auto refused = refusal_for(now)) return std::unexpected(std::move(*refused));
    // TRY leaves the function with the load's error. The pipeline mutex is not yet held here, so
    // the load does not run under this function's lock.
    if (!std::holds_alternative<status::Ready>(now)) TRY(reload(state, backend, auth, runtime));

    auto data = paths::data_dir();
    if (!data) return std::unexpected(AppError::internal(std::move(data).error()));
    // Held until the text is back: no unload or reload replaces the pipeline
    // mid-run, and suggestions and chat replies take turns on it.
    const std::lock_guard slot(state.main_slot->mutex);
    // The status is not read again after the reload, so this check under the lock is what decides
    // whether there is a pipeline to use.
    if (!state.main_slot->pipeline)
        return std::unexpected(AppError::internal("pipeline not loaded"));
    const LlmPipeline& pipeline = *state.main_slot->pipeline;
    SuggestionRequest request{.passage = std::move(context),
                              .project_id = std::move(project_id),
                              .writing_style = std::move(writing_style),
                              .data_dir = std::move(*data)};
    // The lambda borrows locals by reference, which works because get() keeps this frame, and the
    // lock in it, alive until the task ends. Dropping the wait would leave the task with dangling
    // references.
    auto task = post_task(runtime.blocking_executor(), [&pipeline, &request, &state] {
                    return generate_suggestion(pipeline, request, state.generation_stop.get());
                }).get();
    // Two layers can fail: the outer result says whether the task itself ran, the inner one
    // whether the suggestion was generated. Both become internal errors, and the last line unwraps
    // both to reach the text.
    if (!task) return std::unexpected(AppError::internal(task.error().text()));
    if (!*task) return std::unexpected(AppError::internal(std::move(task->error())));
    return std::move(**task);
}

// Only raises the flag and returns, without waiting for a reply to stop. The suggestion above is
// given generation_stop, a different member.
TextResult<void> abort_chat_inference(LlmState& state) {
    log::write(log::Level::Info, TARGET, "abort_chat_inference requested");
    state.chat_abort->store(true);
    return {};
}

TextResult<std::uint64_t> system_total_ram_gb() {
    return memory::whole_gib(memory::read_system_memory().total_bytes);
}

// The names in each entry follow the order of the function's parameters, with managed() around
// those that are application objects instead of caller input. Keep both lists in step when a
// signature changes.
constexpr command::Command COMMANDS[] = {
    routed<&logit_suggest>(
        156, "logit_suggest", Mode::Waiting, "",
        {"context", "project_id", "writing_style", managed("state"), managed("manager"),
         managed("backend"), managed("auth"), managed("runtime")},
        command::ErrorRoad::UserSentence),
    routed<&abort_chat_inference>(
        157, "abort_chat_inference", Mode::Async,
        " Abort any in-flight chat inference. Safe to call even if nothing is running.",
        {managed("state")}),
    routed<&system_total_ram_gb>(
        158, "system_total_ram_gb", Mode::Async,
        " Expose total system RAM in GB so the frontend can hide features that require a "
        "larger model (e.g. file attachments need the 4B model / ≥12 GB).",
        {}),
};

}  // namespace

// There is no catch-all lambda, so a new status alternative fails to compile until it gets a text
// here. The cast hands std::visit the variant that LlmStatus is built on.
std::string status_debug_text(const LlmStatus& status) {
    return std::visit(
        Overloaded{[](const status::Idle&) -> std::string { return "Idle"; },
                   [](const status::Downloaded&) -> std::string { return "Downloaded"; },
                   [](const status::Checking&) -> std::string { return "Checking"; },
                   [](const status::Downloading& d) -> std::string {
                       // Doubled braces are fmt's escape for literal ones; a pct of 42 gives
                       // "Downloading { pct: 42 }".
                       return fmt::format("Downloading {{ pct: {} }}", d.pct);
                   },
                   [](const status::Loading&) -> std::string { return "Loading"; },
                   [](const status::Ready&) -> std::string { return "Ready"; },
                   [](const status::Error& e) -> std::string {
                       return "Error { message: " + debug_quote(e.message) + " }";
                   }},
        static_cast<const LlmStatus::variant&>(status));
}

// The span points into a constexpr array with static storage, so it stays valid for the whole
// program.
std::span<const command::Command> suggest_command_table() {
    return COMMANDS;
}

}  // namespace tolvane::local_llm
