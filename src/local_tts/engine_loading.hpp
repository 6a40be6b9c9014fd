#pragma once
// Loading the zarozav engine into its state, shared by the start-up task and
// the download: with "loading" already stored, the resources folder is
// resolved, the engine is loaded from it and the model folder as one job on
// the blocking pool, installed in the slot, and only then "ready" is stored,
// so whoever sees ready finds the engine in place. Every failure is stored
// as `Error` with its message and announced, so a later download is not
// refused.
//
// Errors (texts): the resources lookup's (resources_dir.hpp); "engine load
// task panicked: {}" when the job did not run to its end; the load's own.
// Each is also printed behind "[local_tts] " (a failed load as "engine load
// failed: {}"). Threads: any but the main thread and a thread of `blocking`.

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "local_tts/resources_dir.hpp"
#include "local_tts/tts_state.hpp"

namespace tolvane::local_tts {

// Builds an engine from the resources folder and the model folder; blocking.
using EngineLoader = std::function<TextResult<std::shared_ptr<ZarozavEngine>>(
    const std::filesystem::path& resources_dir, const std::filesystem::path& model_dir)>;

// ZarozavEngine::load with its progress lines on `out`, the engine shared:
// the loader the set-up hook gives the host.
EngineLoader zarozav_engine_loader(std::ostream& out);

// What the engine's start-up and commands read besides its state (managed
// state, filled by the set-up hook).
struct ZarozavHost {
    std::filesystem::path app_dir;
    ResourcePlaces resources;
    EngineLoader load;
    Executor* blocking = nullptr;
    // Where the plain "[local_tts] " lines go.
    std::ostream* out = nullptr;
};

// `ready_line` is printed, behind the prefix, once the engine is ready.
TextResult<void> load_and_install(TtsState& state, const ZarozavHost& host,
                                  std::string_view ready_line);

}  // namespace tolvane::local_tts
