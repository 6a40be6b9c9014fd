#include "local_llm/model_deletion.hpp"

#include <system_error>

#include "infra/log.hpp"
#include "infra/task.hpp"

namespace tolvane::local_llm {

Result<void> delete_models(LlmState& state, const std::filesystem::path& model_dir,
                           Executor& blocking) {
    const std::lock_guard download(*state.download_lock);
    const std::lock_guard load(*state.load_lock);
    unload_pipelines(state);
    state.status->set(status::Idle{}, Announce::Yes);

    // A folder whose metadata cannot be read (never made, say) is left alone.
    std::error_code unreadable;
    const auto folder = std::filesystem::status(model_dir, unreadable);
    if (!unreadable && std::filesystem::exists(folder)) {
        auto removed = post_task(blocking, [model_dir]() -> TextResult<void> {
                           std::error_code error;
                           std::filesystem::remove_all(model_dir, error);
                           if (error) return std::unexpected(error.message());
                           return {};
                       }).get();
        if (!removed)
            return std::unexpected(
                AppError::internal("failed to delete logit data: " + removed.error().text()));
        if (!*removed) {
            return std::unexpected(
                AppError::internal("failed to delete logit data: " + removed->error()));
        }
    }
    log::write(log::Level::Info, "llm", "LLM models deleted");
    return {};
}

}  // namespace tolvane::local_llm
