/*
 * Clears the engine from memory and disk once two gates are passed, the files lock and the status
 * swap. The engine is dropped before its folder is removed, so a failed removal leaves no engine
 * installed.
 */
#include "local_tts/model_deletion.hpp"

#include <mutex>
#include <system_error>
#include <variant>

#include "infra/log.hpp"
#include "local_tts/model_files.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;

constexpr const char* BUSY = "Cannot delete the TTS model while it is downloading or loading";

bool idle_enough(const TtsStatus& status) {
    return !std::holds_alternative<status::Downloading>(status) &&
           !std::holds_alternative<status::Loading>(status);
}

}  // namespace

TextResult<void> delete_model_files(TtsState& state, const fs::path& app_dir, Executor& blocking) {
    // Held until the function returns, so other work that needs this lock stays out during the
    // removal as well.
    const std::unique_lock files(*state.files, std::try_to_lock);
    if (!files.owns_lock()) return std::unexpected<std::string>(BUSY);
    // The returned status is tested again to learn whether the swap was allowed: Loading fails
    // idle_enough and gives BUSY.
    if (!idle_enough(state.status->replace_if(idle_enough, status::Idle{}))) {
        return std::unexpected<std::string>(BUSY);
    }
    drop_engine(*state.engine);

    const fs::path model_dir = zarozav_model_dir(app_dir);
    std::error_code error;
    if (fs::exists(fs::symlink_status(model_dir, error))) {
        if (auto removed = model_download::remove_dir_blocking(blocking, model_dir); !removed) {
            return std::unexpected("failed to delete zarozav data: " + removed.error());
        }
    }
    log::info("tts", "Zarozav TTS model deleted");
    return {};
}

}  // namespace tolvane::local_tts
