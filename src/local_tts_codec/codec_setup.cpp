/*
 * Wires the codec engine into the application's set-up, its shutdown and the memory manager's
 * unloading. manage_codec_state has to run before start_codec, which fetches the state back from
 * the same ManagedState. The shutdown release and the unload action both empty that state's engine
 * slot, through shared handles of their own.
 */
#include "local_tts_codec/codec_setup.hpp"

#include <functional>
#include <iostream>

#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/status_announcer.hpp"
#include "local_tts_codec/audio_places.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "local_tts_codec/engine_wiring.hpp"
#include "local_tts_codec/startup.hpp"
#include "memory/manager.hpp"

namespace tolvane::local_tts_codec {

std::shared_ptr<CodecTtsState> manage_codec_state(ManagedState& state, EventSender send) {
    // "codec:status" goes out by name, as the interface listens for it.
    auto codec = std::make_shared<CodecTtsState>(
        announce_by_name<CodecTtsStatus>(std::move(send), CODEC_STATUS_EVENT));
    state.manage(codec);
    return codec;
}

EngineRelease codec_shutdown_release(const CodecTtsState& codec) {
    // The lambda holds the engine slot rather than the state, so it stays valid if the state goes
    // first. drop_engine takes the slot's lock, so the release waits for a running generation.
    return {.name = "local_tts_codec",
            .raise_abort_flags = [] {},
            .drop_models = [engine = codec.engine] { drop_engine(*engine); }};
}

void register_codec_unload(memory::MemoryManager& manager, const CodecTtsState& codec) {
    manager.register_unload(memory::ServiceId::TtsCodec,
                            std::make_shared<const std::function<void()>>(
                                [engine = codec.engine, status = codec.status] {
                                    codec_unload_action(*engine, *status);
                                }));
}

void start_codec(ManagedState& state, Runtime& runtime,
                 std::shared_ptr<memory::MemoryManager> memory) {
    // The services keep plain pointers to the two executors, so the runtime must outlive them.
    auto services = std::make_shared<CodecServices>(
        CodecServices{.engine = application_engine_calls(),
                      .app_dir = paths::app_data_dir(),
                      .audio = data_audio_places(),
                      .async = &runtime.async_executor(),
                      .blocking = &runtime.blocking_executor(),
                      .memory = std::move(memory),
                      .print_line = [](std::string_view line) { std::cout << line << std::endl; }});
    // Managed before init receives a reference, so that the services do not end with this
    // function.
    state.manage(services);
    (void)init(*state.get<CodecTtsState>(), *services);
}

}  // namespace tolvane::local_tts_codec
