/*
 * Adapts the application's model state to the callbacks that the download run expects, then runs
 * the download to its end.
 */
#include "local_llm/state_download.hpp"

#include "auth/auth_state.hpp"
#include "infra/clock.hpp"
#include "infra/paths.hpp"
#include "local_llm/llm_state.hpp"
#include "local_llm/model_download_run.hpp"

namespace tolvane::local_llm {

Result<void> download_models_into_state(LlmState& state, auth::AuthState& auth,
                                        Executor& blocking) {
    model_download::DownloadContext transfer{auth, {paths::app_data_dir(), system_clock()}};
    // The callbacks hold `state` by reference, so it must outlive the run. store_status replaces
    // the status and announces it; announce reports a status without storing it here.
    ModelDownloadRun run{
        .transfer = transfer,
        .blocking = blocking,
        .download_lock = *state.download_lock,
        .read_status = [&state] { return state.status->get(); },
        .store_status =
            [&state](LlmStatus status) { state.status->set(std::move(status), Announce::Yes); },
        .announce = [&state](const LlmStatus& status) { state.status->announce(status); },
        .shutting_down = [&state] { return state.shutting_down->load(); }};
    return download_all_models(run);
}

}  // namespace tolvane::local_llm
