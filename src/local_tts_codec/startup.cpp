/*
 * Starts a task that looks for the model files and publishes the status around that check.
 */
#include "local_tts_codec/startup.hpp"

namespace tolvane::local_tts_codec {

Task<void> init(const CodecTtsState& state, const CodecServices& services) {
    services.print_line("[codec_tts] init started");
    // The task owns copies of the status pointer and the services, because init returns without
    // waiting for it.
    return post_task(*services.async,
                     [status = state.status, services] { codec_init_task(*status, services); });
}

void codec_init_task(CodecStatusCell& status, const CodecServices& services) {
    status.set(status::Checking{}, Announce::Yes);
    const bool present = services.models_present();
    // Idle follows whether or not the files are there; the difference shows in the printed line.
    status.set(status::Idle{}, Announce::Yes);
    services.print_line(present ? "[codec_tts] models ready"
                                : "[codec_tts] models not cached, waiting for user download");
}

}  // namespace tolvane::local_tts_codec
