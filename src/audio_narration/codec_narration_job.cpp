/*
 * Speaks one text in the voice of a reference recording, as a chain of engine calls in which the
 * first failure ends the job. The engine lives in a slot shared through the codec state, so the
 * first job pays for the load and later ones reuse it.
 */
#include "audio_narration/codec_narration_job.hpp"

#include <mutex>

namespace tolvane::audio {

namespace {

constexpr std::size_t MAX_TOKENS = 1024;

}  // namespace

NarrationResult<std::string> codec_narration_job(local_tts_codec::CodecTtsState& state,
                                                 const local_tts_codec::CodecServices& services,
                                                 const std::filesystem::path& reference,
                                                 std::string_view text) {
    const std::filesystem::path model_dir = services.model_dir();
    local_tts_codec::EngineSlot& slot = *state.engine;
    // Held until the return, so loading, generation and encoding of two jobs never overlap on this
    // slot.
    const std::lock_guard lock(slot.mutex);
    if (!slot.engine) {
        auto engine = services.engine.load(model_dir);
        if (!engine) {
            return std::unexpected(
                NarrationFailure("failed to load Codec engine: " + engine.error(),
                                 NarrationCause::EngineUnavailable));
        }
        // Filled only after a successful load: a failed one leaves the slot empty, and the next
        // job tries again.
        slot.engine = std::move(*engine);
    }
    auto samples = services.engine.read_reference(reference);
    // A bare text converts to a NarrationFailure with the cause Other, unlike the load failure
    // above.
    if (!samples) return std::unexpected("failed to load ref audio: " + samples.error());
    auto speech = services.engine.generate(slot.engine, model_dir, text, *samples, MAX_TOKENS);
    if (!speech) return std::unexpected("Codec generation failed: " + speech.error());
    return services.engine.encode_wav(*speech);
}

}  // namespace tolvane::audio
