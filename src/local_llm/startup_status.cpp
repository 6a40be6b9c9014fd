/*
 * Announces a provisional status, then replaces it from a background task that looks for a model
 * file.
 */
#include "local_llm/startup_status.hpp"

#include "infra/log.hpp"

namespace tolvane::local_llm {

Task<void> report_startup_llm_status(LlmState& state, const ModelShelf& shelf) {
    // Set before the task is posted, so it cannot overwrite the task's result. The lambda captures
    // neither `state` nor `shelf` itself.
    state.status->set(status::Checking{}, Announce::Yes);
    return post_task(*shelf.blocking, [cell = state.status, here = checked_here(shelf)] {
        if (find_downloaded_model(here)) {
            cell->set(status::Downloaded{}, Announce::Yes);
            log::write(log::Level::Info, "llm", "model cached, will load on first use");
        } else {
            cell->set(status::Idle{}, Announce::Yes);
            log::write(log::Level::Info, "llm", "model not cached, waiting for user download");
        }
    });
}

}  // namespace tolvane::local_llm
