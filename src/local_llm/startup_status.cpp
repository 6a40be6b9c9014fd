#include "local_llm/startup_status.hpp"

#include "infra/log.hpp"

namespace tolvane::local_llm {

void report_startup_llm_status(LlmState& state, const ModelShelf& shelf) {
    state.status->set(status::Checking{}, Announce::Yes);
    if (find_downloaded_model(shelf)) {
        state.status->set(status::Downloaded{}, Announce::Yes);
        log::write(log::Level::Info, "llm", "model cached, will load on first use");
    } else {
        state.status->set(status::Idle{}, Announce::Yes);
        log::write(log::Level::Info, "llm", "model not cached, waiting for user download");
    }
}

}  // namespace tolvane::local_llm
