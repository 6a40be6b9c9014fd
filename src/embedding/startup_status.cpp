/*
 * Settles the status at start-up by looking for a model file on the blocking executor. Checking is
 * stored before the task is posted, so it cannot overwrite the result.
 */
#include "embedding/startup_status.hpp"

#include "embedding/model_files.hpp"
#include "infra/log.hpp"

namespace tolvane::embedding {

Task<void> init_status(EmbeddingState& state, const local_llm::ModelShelf& shelf) {
    state.status->set(status::Checking{}, Announce::Yes);
    // The task holds its own status handle and shelf value, not references to the parameters,
    // which may be gone when it runs.
    return post_task(*shelf.blocking, [cell = state.status, here = local_llm::checked_here(shelf)] {
        if (const std::optional<ModelFile> found = find_model_file(here)) {
            cell->set(status::Downloaded{}, Announce::Yes);
            log::write(log::Level::Info, "embedding", "model cached, will load on first use",
                       {{"model", found->model_name}});
        } else {
            cell->set(status::Idle{}, Announce::Yes);
            log::info("embedding", "model not cached, waiting for user download");
        }
    });
}

}  // namespace tolvane::embedding
