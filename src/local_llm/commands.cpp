// The local model's command table. The readings run on the async pool, the
// download and the removal on threads of their own; the folder removal
// moves on to the blocking pool.

#include "local_llm/commands.hpp"

#include "auth/auth_state.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_deletion.hpp"
#include "local_llm/model_files.hpp"
#include "local_llm/state_download.hpp"

namespace tolvane::local_llm {
namespace {

using command::managed;
using command::Mode;
using command::routed;

TextResult<LlmStatus> logit_status(LlmState& state) {
    return state.status->get();
}

TextResult<LlmInfo> logit_info(LlmState& state) {
    return llm_info(state);
}

Result<void> logit_delete(LlmState& state, Runtime& runtime) {
    return delete_models(state, llm_model_dir(paths::app_data_dir()), runtime.blocking_executor());
}

// A download already under way is refused, one that already ended succeeds
// at once; otherwise the whole download runs while the command waits.
KindedResult<void> logit_download(LlmState& state, auth::AuthState& auth, Runtime& runtime) {
    const LlmStatus now = state.status->get();
    if (std::holds_alternative<status::Downloading>(now) ||
        std::holds_alternative<status::Loading>(now))
        return std::unexpected("LLM download already in progress");
    if (std::holds_alternative<status::Downloaded>(now) ||
        std::holds_alternative<status::Ready>(now))
        return {};
    if (auto done = download_models_into_state(state, auth, runtime.blocking_executor()); !done)
        return std::unexpected(display_rejection(done.error()));
    return {};
}

constexpr command::Command COMMANDS[] = {
    routed<&logit_status>(152, "logit_status", Mode::Async, "", {managed("state")}),
    routed<&logit_download>(
        153, "logit_download", Mode::Waiting,
        " Download all AI Assistant models (LLM + RAG + embedding) with unified progress. "
        "Does NOT load into GPU memory — models are loaded lazily on first use.",
        {managed("state"), managed("auth"), managed("runtime")}),
    routed<&logit_delete>(
        154, "logit_delete", Mode::Waiting,
        " Delete the LLM model files from disk. Unloads pipelines and resets status to Idle.",
        {managed("state"), managed("runtime")}, command::ErrorRoad::UserSentence),
    routed<&logit_info>(155, "logit_info", Mode::Async, "", {managed("state")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::local_llm
