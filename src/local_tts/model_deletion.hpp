#pragma once
// zarozav_delete's work: the engine unloaded, the status idle (announced),
// and ckpt/zarozav removed with everything in it (model, voices, demos,
// leftovers) on the blocking pool; a missing folder is nothing to remove.
// Refused, with nothing changed, while a download or a load runs: the
// state's files lock is taken without waiting, and the status is checked
// and set idle under one write lock.
//
// Errors (texts): "Cannot delete the TTS model while it is downloading or
// loading"; "failed to delete zarozav data: {}" (engine already unloaded,
// status idle, files partly removed). Logs INFO "Zarozav TTS model deleted"
// (target "tts").
// Threads: blocks; any but the main thread and a thread of `blocking`.

#include <filesystem>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_tts/tts_state.hpp"

namespace tolvane::local_tts {

TextResult<void> delete_model_files(TtsState& state, const std::filesystem::path& app_dir,
                                    Executor& blocking);

}  // namespace tolvane::local_tts
