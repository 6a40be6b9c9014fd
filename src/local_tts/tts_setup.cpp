/*
 * Wires the engine into the application through shared objects held by ManagedState. The state and
 * the host must both be managed before the start-up task is launched, because it looks them up
 * there. The shutdown hook works on the same engine slot as the state.
 */
#include "local_tts/tts_setup.hpp"

#include <iostream>

#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/status_announcer.hpp"
#include "local_tts/engine_loading.hpp"
#include "local_tts/progress_line.hpp"
#include "local_tts/resources_dir.hpp"
#include "local_tts/startup.hpp"
#include "local_tts/tts_state.hpp"

namespace tolvane::local_tts {

std::shared_ptr<TtsState> manage_tts_state(ManagedState& state, EventSender send) {
    // "zarozav:status" goes out by name, as the interface listens for it.
    auto tts =
        std::make_shared<TtsState>(announce_by_name<TtsStatus>(std::move(send), TTS_STATUS_EVENT));
    state.manage(tts);
    return tts;
}

void manage_zarozav_host(ManagedState& state, Runtime& runtime) {
    // The host keeps a plain pointer to the runtime's executor, so the runtime must outlive every
    // use of the host.
    state.manage(std::make_shared<ZarozavHost>(ZarozavHost{
        .app_dir = paths::app_data_dir(),
        .resources = {.resource_dir = std::nullopt, .dev_dir = development_resources_dir()},
        .load = zarozav_engine_loader(std::cout),
        .blocking = &runtime.blocking_executor(),
        .out = &std::cout}));
}

// The closure captures its own copy of the engine handle, not the reference to tts, which may be
// gone when it runs.
EngineRelease tts_shutdown_release(const TtsState& tts) {
    return {.name = "local_tts",
            .raise_abort_flags = [] {},
            .drop_models = [engine = tts.engine] { drop_engine(*engine); }};
}

void start_zarozav(ManagedState& state, Runtime& runtime) {
    print_progress(std::cout, "init started");
    // Both lookups happen on the calling thread, before the task is spawned; the captured handles
    // then keep the state and host alive while it runs.
    runtime.spawn_waiting([tts = state.shared<TtsState>(), host = state.shared<ZarozavHost>()] {
        local_tts_init(*tts, *host);
    });
}

}  // namespace tolvane::local_tts
