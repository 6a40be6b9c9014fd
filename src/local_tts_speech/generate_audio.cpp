/*
 * Voices a text and files the result in one blocking pass: readiness check, synthesis through
 * voice_to_wav, speaker lookup, then insert_audio_file. Each failure except the speaker lookup
 * ends the pass, so nothing is filed unless a complete WAV exists.
 */
#include "local_tts_speech/generate_audio.hpp"

#include <chrono>
#include <ostream>

#include <fmt/format.h>

#include "audio/audio_file_insert.hpp"
#include "audio/speaker_name.hpp"
#include "infra/io_error.hpp"
#include "infra/json/number_text.hpp"
#include "local_tts_speech/readiness.hpp"

namespace tolvane::local_tts::speech {
namespace {

// Marks presence in the log line, so an absent mix voice (None) can be told from an empty one.
std::string optional_text(const std::optional<std::string>& text) {
    return text ? "Some(" + debug_quote(*text) + ")" : "None";
}

std::string optional_number(const std::optional<float>& number) {
    if (!number) return "None";
    std::string out = "Some(";
    json::append_f32(out, *number);
    return out + ")";
}

// Widening keeps the float's exact value, not its decimal spelling: 0.1F becomes about
// 0.10000000149.
std::optional<double> widened(const std::optional<float>& number) {
    if (!number) return std::nullopt;
    return static_cast<double>(*number);
}

}  // namespace

KindedResult<audio::AudioFile> generate_speaker_audio(const TtsStatus& status,
                                                      const GenerateRequest& request,
                                                      const SynthesisServices& services) {
    // Written before the readiness check, so a refused call leaves a line too. The text appears
    // only as its length in bytes.
    services.out << fmt::format(
        "[local_tts] generate_tts_local called - text_len={}, voice={}, mix_voice={}, "
        "mix_ratio={}, speed={}\n",
        request.text.size(), debug_quote(request.voice), optional_text(request.mix_voice),
        optional_number(request.mix_ratio), request.speed);
    if (auto ready = require_ready(status); !ready) return std::unexpected(ready.error());

    // Monotonic time keeps the duration right when the wall clock is set meanwhile. The measured
    // span includes any wait for a pool thread and for the engine lock.
    const Clock::Instant started = services.clock.monotonic_now();
    const VoiceRequest voice{.text = request.text,
                             .voice = request.voice,
                             .mix_voice = request.mix_voice,
                             .mix_ratio = request.mix_ratio.value_or(0.0F),
                             .speed = request.speed};
    TextResult<std::string> wav =
        voice_to_wav(services.blocking, services.synthesize, voice, "TTS generation panicked: ");
    if (!wav) return std::unexpected(std::move(wav.error()));
    const std::chrono::duration<double> elapsed = services.clock.monotonic_now() - started;
    services.out << fmt::format("[local_tts] generated {} bytes in {:.1f}s\n", wav->size(),
                                elapsed.count());

    // Looked up only after the synthesis, and a failure here is no reason to lose the finished
    // audio: the name falls back below.
    Result<std::string> name = audio::get_speaker_name(request.project_id, request.speaker_id);
    const audio::NewAudioFile file{.project_id = request.project_id,
                                   .speaker_id = request.speaker_id,
                                   .prompt_text = request.text,
                                   .speaker_name = name ? *name : "Unknown",
                                   .voice = request.voice,
                                   .exaggeration = std::nullopt,
                                   .cfg_weight = std::nullopt,
                                   .mix_voice = request.mix_voice,
                                   .mix_ratio = widened(request.mix_ratio),
                                   .speed = static_cast<double>(request.speed)};
    Result<audio::AudioFile> filed = audio::insert_audio_file(file, *wav, services.clock);
    // The synthesis errors above are plain texts, but this one is converted so that the caller
    // also gets its kind.
    if (!filed) return std::unexpected(display_rejection(filed.error()));
    return std::move(*filed);
}

}  // namespace tolvane::local_tts::speech
