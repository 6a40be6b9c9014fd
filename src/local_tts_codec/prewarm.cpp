/*
 * Loads the engine early in three stages: a glance at the slot without waiting, the wait for the
 * heavy guard, and the load on the blocking pool. The slot's mutex is let go between the stages,
 * so the engine is looked for again in each of them, and a generation that loaded it meanwhile
 * wins.
 */
#include "local_tts_codec/prewarm.hpp"

#include <mutex>

#include "infra/log.hpp"
#include "infra/task.hpp"
#include "memory/manager.hpp"

namespace tolvane::local_tts_codec {
namespace {

constexpr std::string_view TARGET = "tts";

enum class Installed { No, Yes, Busy };

// Takes the lock by value, so it is released on return and the answer may be out of date by the
// time the caller acts on it.
Installed engine_installed(EngineSlot& slot, std::unique_lock<std::mutex> lock) {
    if (!lock.owns_lock()) return Installed::Busy;
    return slot.engine ? Installed::Yes : Installed::No;
}

// Loads into the slot unless a load got there first; the slot is held for the
// whole load.
TextResult<void> load_into_slot(EngineSlot& slot, const CodecServices& services) {
    const std::lock_guard lock(slot.mutex);
    if (slot.engine) return {};
    auto engine = services.engine.load(services.model_dir());
    if (!engine) return std::unexpected("load: " + engine.error());
    slot.engine = std::move(*engine);
    return {};
}

}  // namespace

void codec_prewarm(CodecTtsState& state, const CodecServices& services) {
    if (!services.engine.cuda_planned()) return;
    if (!services.models_present()) return;
    EngineSlot& slot = *state.engine;
    if (engine_installed(slot, std::unique_lock(slot.mutex, std::try_to_lock)) != Installed::No)
        return;

    auto guard = services.memory->acquire_heavy(memory::ServiceId::TtsCodec);
    if (!guard) {
        log::write(log::Level::Warn, TARGET, "codec prewarm: acquire_heavy failed",
                   {{"error", memory::display_text(guard.error())}});
        return;
    }
    if (engine_installed(slot, std::unique_lock(slot.mutex)) == Installed::Yes) return;

    log::write(log::Level::Info, TARGET,
               "codec prewarm: warming CUDA codec engine (TOLVANE_TTS_CUDA opt-in)");
    // The calling thread must not hold slot.mutex here: load_into_slot locks it on a pool thread
    // while this one waits in get(). That wait also keeps the captured references valid.
    auto loaded = post_task(*services.blocking, [&slot, &services] {
                      return load_into_slot(slot, services);
                  }).get();
    // The outer result tells whether the task itself failed, the inner one whether the load did.
    if (!loaded) {
        log::write(log::Level::Warn, TARGET, "codec prewarm: blocking task panicked",
                   {{"error", loaded.error().message()}});
    } else if (!*loaded) {
        log::write(log::Level::Warn, TARGET,
                   "codec prewarm: load failed (a real generate will retry and surface it)",
                   {{"error", loaded->error()}});
    } else {
        log::write(log::Level::Info, TARGET,
                   "codec prewarm: engine warm — first generation will skip the cold load");
    }
}

}  // namespace tolvane::local_tts_codec
