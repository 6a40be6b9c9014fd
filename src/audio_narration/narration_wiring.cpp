/*
 * Builds the narration state by filling its std::function members with closures over the engines,
 * the memory manager and the ffmpeg sidecar. Each closure copies the shared pointers it needs, so
 * the wiring passed in may go once the state is built. The executors are held as plain pointers
 * and have to outlive the state. Narration later calls through these members without knowing what
 * lies behind them.
 */
#include "audio_narration/narration_wiring.hpp"

#include "audio/effects.hpp"
#include "audio/wav_normalize.hpp"
#include "audio_narration/codec_narration_job.hpp"
#include "audio_narration/codec_slot.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "infra/task.hpp"
#include "local_tts/samples.hpp"
#include "local_tts/slot_synthesis.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "local_tts_codec/prewarm.hpp"
#include "memory/manager.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

namespace {

// Narration takes its effect errors as display text, so the typed error ends here.
TextResult<void> as_text(const Result<void>& result) {
    if (!result) return std::unexpected(result.error().display());
    return {};
}

}  // namespace

std::shared_ptr<NarrationState> application_narration_state(const NarrationWiring& wiring) {
    auto state = std::make_shared<NarrationState>();
    NarrationServices& services = state->services;
    services.voices_dir = paths::voices_dir();
    services.blocking = wiring.blocking;
    // Only the address is kept, which relies on the clock living as long as the state.
    services.clock = &system_clock();

    services.engines.zarozav_ready = [zarozav = wiring.zarozav_state] {
        return std::holds_alternative<status::Ready>(zarozav->status->get());
    };
    services.engines.zarozav_job =
        [zarozav =
             wiring.zarozav_state](const ZarozavRequest& request) -> NarrationResult<std::string> {
        std::optional<std::string_view> mix_voice;
        // The view points into the request's own string, which is enough because the synthesis
        // ends before the request goes.
        if (request.mix_voice) mix_voice = *request.mix_voice;
        auto samples = local_tts::synthesize_in_slot(*zarozav->engine, request.text, request.voice,
                                                     request.mix_ratio, request.speed, mix_voice);
        if (!samples) {
            // Moving the text out leaves engine_missing untouched, so reading both from the same
            // error is sound in either order of evaluation.
            return std::unexpected(NarrationFailure(std::move(samples.error().text),
                                                    samples.error().engine_missing
                                                        ? NarrationCause::EngineUnavailable
                                                        : NarrationCause::Other));
        }
        // Without samples the result is an empty string, not a WAV header with no data behind it.
        if (samples->empty()) return std::string();
        return wav::encode_wav_pcm16(*samples, local_tts::WAV_SAMPLE_RATE);
    };
    services.engines.acquire_codec_slot = codec_heavy_slot(wiring.memory);
    services.engines.codec_job = [codec = wiring.codec_state,
                                  codec_services = wiring.codec_services](const fs::path& reference,
                                                                          std::string_view text) {
        return codec_narration_job(*codec, *codec_services, reference, text);
    };

    // A local that the two closures below copy from, so neither refers to it after the return. The
    // blocking executor is dereferenced here and must not be null.
    const EffectsContext effects{
        .ffmpeg = ffmpeg_sidecar(*wiring.blocking),
        .impulse_responses = {.resource_dir = std::nullopt, .dev_dir = impulse_response_dev_dir()}};
    services.effects.apply_effects = [effects](const fs::path& input, const fs::path& output,
                                               std::string_view config) {
        return as_text(apply_effects(effects, input, output, config));
    };
    // Takes only the sidecar, since the plain conversion needs no impulse responses.
    services.effects.normalize_44k = [ffmpeg = effects.ffmpeg](const fs::path& input,
                                                               const fs::path& output) {
        return as_text(normalize_wav_44k(ffmpeg, input, output));
    };

    // The task gets its own copies of both pointers, so the codec state outlives a prewarm that is
    // still running when the narration state goes. The result of posting is dropped, as a listing
    // does not depend on the prewarm.
    state->start_codec_prewarm = [waiting = wiring.waiting, codec = wiring.codec_state,
                                  codec_services = wiring.codec_services] {
        (void)post_task(*waiting, [codec, codec_services] {
            local_tts_codec::codec_prewarm(*codec, *codec_services);
        });
    };
    return state;
}

std::shared_ptr<NarrationState> manage_application_narration(ManagedState& state,
                                                             Runtime& runtime) {
    // Reads four managed objects, so the set-up has to manage those before it takes this step.
    auto narration = application_narration_state(
        {.zarozav_state = state.shared<local_tts::TtsState>(),
         .memory = state.shared<memory::MemoryManager>(),
         .codec_state = state.shared<local_tts_codec::CodecTtsState>(),
         .codec_services = state.shared<local_tts_codec::CodecServices>(),
         .waiting = &runtime.waiting_executor(),
         .blocking = &runtime.blocking_executor()});
    // Managed and returned as the same object, so the caller and the commands share one set of
    // paragraph locks.
    state.manage(narration);
    return narration;
}

}  // namespace tolvane::audio
