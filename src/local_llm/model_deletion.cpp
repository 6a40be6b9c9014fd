/*
 * Deletes the models in an order that frees the loaded pipelines before their files are removed.
 */
#include "local_llm/model_deletion.hpp"

#include <system_error>

#include "infra/log.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::local_llm {

Result<void> delete_models(LlmState& state, const std::filesystem::path& model_dir,
                           Executor& blocking) {
    // The download lock comes before the load lock, the order agreed for the whole state; taking
    // them the other way round could deadlock.
    const std::lock_guard download(*state.download_lock);
    const std::lock_guard load(*state.load_lock);
    unload_pipelines(state);
    state.status->set(status::Idle{}, Announce::Yes);

    // A folder whose metadata cannot be read (never made, say) is left alone.
    std::error_code unreadable;
    const auto folder = std::filesystem::status(model_dir, unreadable);
    // Both tests are needed: a readable status may still say that nothing is there, and that
    // counts as success.
    if (!unreadable && std::filesystem::exists(folder)) {
        if (auto removed = model_download::remove_dir_blocking(blocking, model_dir); !removed) {
            return std::unexpected(
                AppError::internal("failed to delete logit data: " + removed.error()));
        }
    }
    log::write(log::Level::Info, "llm", "LLM models deleted");
    return {};
}

}  // namespace tolvane::local_llm
