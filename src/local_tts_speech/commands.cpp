// The zarozav speech commands' table. The bodies that wait run on threads of
// their own, the stop on the async pool; they
// bind the engine slot of TtsState, the runtime's pools, the real clock, the
// application's cache folder, the ffmpeg sidecar and the system player;
// every synthesis moves on to the blocking pool.

#include "local_tts_speech/commands.hpp"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "audio/effects.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts_speech/engine_synthesis.hpp"
#include "local_tts_speech/generate_audio.hpp"
#include "local_tts_speech/message_events.hpp"
#include "local_tts_speech/preview_audio.hpp"
#include "local_tts_speech/speak_message.hpp"
#include "local_tts_speech/system_chunk_player.hpp"

namespace tolvane::local_tts::speech {
namespace {

using command::managed;
using command::Mode;
using command::routed;

// Callers pass the result on unopened, so a missing home directory is not handled in this file but
// reaches preview_voice or speak_message as an error value.
TextResult<std::filesystem::path> cache_dir() {
    if (auto dir = paths::app_cache_dir()) return *dir;
    return std::unexpected<std::string>("no home directory");
}

// Shared by preview and generate, which both synthesise through long_text_synthesis; spoken
// messages use chunk_synthesis on the same engine slot instead. It is built afresh for each
// command call.
SynthesisServices synthesis_services(TtsState& state, Runtime& runtime) {
    return {.blocking = runtime.blocking_executor(),
            .synthesize = long_text_synthesis(state.engine),
            .clock = system_clock(),
            .out = std::cout};
}

// Takes its strings by value and moves them into the request, so the parameters are spent once the
// request exists.
KindedResult<std::string> zarozav_preview(std::string text, std::string voice,
                                          std::optional<std::string> mix_voice,
                                          std::optional<float> mix_ratio, float speed,
                                          std::string fx_config, TtsState& state,
                                          Runtime& runtime) {
    // The shell names no resource folder: the impulse responses come from the source tree's.
    const audio::EffectsContext effects{
        .ffmpeg = audio::ffmpeg_sidecar(runtime.blocking_executor()),
        .impulse_responses = {.resource_dir = std::nullopt,
                              .dev_dir = audio::impulse_response_dev_dir()}};
    // An absent mix_ratio becomes 0 here, so preview_voice cannot tell it from a given 0.
    // zarozav_generate passes the optional through as it came.
    const PreviewRequest request{.voice = {.text = std::move(text),
                                           .voice = std::move(voice),
                                           .mix_voice = std::move(mix_voice),
                                           .mix_ratio = mix_ratio.value_or(0.0F),
                                           .speed = speed},
                                 .fx_config = std::move(fx_config)};
    // The callback captures effects by reference, and effects lives on this function's stack, so
    // the callback must not be kept or run after preview_voice has returned.
    return preview_voice(state.status->get(), request, cache_dir(),
                         synthesis_services(state, runtime),
                         [&effects](const std::filesystem::path& input,
                                    const std::filesystem::path& output, std::string_view fx) {
                             return audio::apply_effects(effects, input, output, fx);
                         });
}

KindedResult<audio::AudioFile> zarozav_generate(std::string project_id, std::string speaker_id,
                                                std::string text, std::string voice,
                                                std::optional<std::string> mix_voice,
                                                std::optional<float> mix_ratio, float speed,
                                                TtsState& state, Runtime& runtime) {
    // Carries the project and speaker ids besides the voice settings, and no effects
    // configuration, which only the preview takes.
    const GenerateRequest request{.project_id = std::move(project_id),
                                  .speaker_id = std::move(speaker_id),
                                  .text = std::move(text),
                                  .voice = std::move(voice),
                                  .mix_voice = std::move(mix_voice),
                                  .mix_ratio = mix_ratio,
                                  .speed = speed};
    return generate_speaker_audio(state.status->get(), request, synthesis_services(state, runtime));
}

// text and voice are views, and the request passes them on as views, so the strings behind them
// must outlive the whole call.
KindedResult<void> zarozav_speak_message(std::string_view text, std::string_view voice, float speed,
                                         TtsState& state, Runtime& runtime) {
    // Two executors go in separately: waiting for the message's own waits and blocking for the
    // heavy work, which the system player shares. Progress leaves through send_status, while
    // errors has a stream of its own.
    const MessageServices services{
        .waiting = runtime.waiting_executor(),
        .blocking = runtime.blocking_executor(),
        .synthesize = chunk_synthesis(state.engine),
        .start_player = system_chunk_player(audio::system_audio(runtime.blocking_executor())),
        .send_status = send_message_status,
        .clock = system_clock(),
        .errors = std::cerr};
    // This is the same flag that zarozav_stop_message sets, and it is the only link between the
    // two commands.
    return speak_message(*state.stop_flag, state.status->get(),
                         {.text = text, .voice = voice, .speed = speed}, cache_dir(), services);
}

// The playback loop notices the flag within one poll, the generation task
// before its next chunk or after its current synthesis.
TextResult<void> zarozav_stop_message(TtsState& state) {
    // The previous value is ignored, so stopping twice, or with nothing playing, succeeds just the
    // same. The call only raises the flag and returns without waiting for the player to fall
    // silent.
    state.stop_flag->exchange(true);
    return {};
}

// Each entry ties a function to its number, name, mode, description and argument names. The names
// follow the function's parameters one for one and in order, with managed(...) standing at the
// TtsState and Runtime parameters: zarozav_speak_message has five parameters and so five names. A
// parameter that is added, removed or moved needs the same change in its list. The three commands
// that synthesise are Waiting, while the stop, which returns at once, is Async.
constexpr command::Command COMMANDS[] = {
    routed<&zarozav_preview>(
        167, "zarozav_preview", Mode::Waiting,
        " Preview TTS audio locally using the Zarozav engine. Generates audio to a temp file "
        "without saving a DB record. Returns the temp file path for playback.",
        {"text", "voice", "mix_voice", "mix_ratio", "speed", "fx_config", managed("state"),
         managed("runtime")}),
    routed<&zarozav_generate>(
        168, "zarozav_generate", Mode::Waiting,
        " Generate TTS audio locally using the Zarozav engine. Returns the generated "
        "AudioFile after saving to disk and inserting a DB record.",
        {"project_id", "speaker_id", "text", "voice", "mix_voice", "mix_ratio", "speed",
         managed("state"), managed("runtime")}),
    routed<&zarozav_speak_message>(
        169, "zarozav_speak_message", Mode::Waiting,
        " Speak a chat message using Zarozav TTS with sentence-level streaming. Splits the "
        "text into sentence chunks, generates and plays each one sequentially. The first "
        "sentence starts playing as soon as it's generated rather than waiting for the entire "
        "message. Emits `zarozav-message:status` events for UI updates. Audio is ephemeral "
        "(temp files cleaned up after playback).",
        {"text", "voice", "speed", managed("state"), managed("runtime")}),
    routed<&zarozav_stop_message>(170, "zarozav_stop_message", Mode::Async,
                                  " Stop an in-progress `zarozav_speak_message` playback.",
                                  {managed("state")}),
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run. Its length comes from
// the array, so a new entry needs no count updated.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::local_tts::speech
