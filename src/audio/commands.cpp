// The narration module's command table. The cloud speech body binds the
// account's application directory and the real clock; system speech and
// native playback bind the system's programs, the real clock and the preview
// folder; the effects bind the ffmpeg sidecar beside the running program.

#include "audio/commands.hpp"

#include "audio/apply_audio_effects.hpp"
#include "audio/cloud_speech_file.hpp"
#include "audio/native_playback.hpp"
#include "audio/system_speech.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"

namespace tolvane::audio {
namespace {

using command::managed;
using command::Mode;
using command::routed;

TextResult<AudioFile> generate_tts(const auth::GenerateTtsInput& input, auth::AuthState& state) {
    return generate_cloud_speech(state, input, {paths::app_data_dir(), system_clock()});
}

TextResult<void> play_audio_native(std::string_view file_path, std::optional<bool> skip_cleanup,
                                   AudioPlaybackState& state) {
    return audio::play_audio_native(
        state, system_audio(), file_path,
        skip_cleanup.value_or(false) ? PreviewCleanup::Skip : PreviewCleanup::Clean);
}

TextResult<void> stop_audio_native(AudioPlaybackState& state) {
    return audio::stop_audio_native(state);
}

TextResult<void> speak_text(std::string_view text, AudioPlaybackState& state) {
    return audio::speak_text(state, system_audio(), text);
}

void stop_speaking(AudioPlaybackState& state) {
    audio::stop_speaking(state, system_audio());
}

// Fallible in the interface's bindings, although it never fails.
TextResult<bool> is_speaking(AudioPlaybackState& state) {
    return audio::is_speaking(state);
}

TextResult<void> apply_audio_effects(std::string_view input_path, std::string_view output_path,
                                     std::string_view fx_config, Runtime& runtime) {
    // The shell names no resource folder: the impulse responses come from the source tree's.
    const EffectsContext context{
        .ffmpeg = ffmpeg_sidecar(runtime.blocking_executor()),
        .impulse_responses = {.resource_dir = std::nullopt, .dev_dir = impulse_response_dev_dir()}};
    return audio::apply_audio_effects(context, input_path, output_path, fx_config);
}

constexpr command::Command COMMANDS[] = {
    routed<&generate_tts>(
        35, "generate_tts", Mode::Async,
        " Generates speech audio through the cloud service, saves it to disk and inserts its "
        "database record, all in one command, so that audio bytes never cross the command "
        "boundary; the web interface plays the audio from the file path of the returned "
        "record.",
        {"input", managed("state")}),
    routed<&play_audio_native>(
        80, "play_audio_native", Mode::Async,
        " Plays an audio file with the system's audio player; on Linux it tries `pw-play`, "
        "then `aplay`, then `paplay`.",
        {"file_path", "skip_cleanup", managed("state")}),
    routed<&stop_audio_native>(81, "stop_audio_native", Mode::Async,
                               " Stop the currently playing native audio.", {managed("state")}),
    routed<&speak_text>(
        82, "speak_text", Mode::Async,
        " Speak text aloud using the system TTS engine. Stores the child process in "
        "AudioPlaybackState so stop_speaking / is_speaking work. Returns immediately after "
        "spawning (does not wait for speech to complete).",
        {"text", managed("state")}),
    routed<&stop_speaking>(83, "stop_speaking", Mode::Async, " Stop any active TTS speech.",
                           {managed("state")}),
    routed<&is_speaking>(84, "is_speaking", Mode::Async,
                         " Check whether TTS is still actively speaking.", {managed("state")}),
    routed<&apply_audio_effects>(
        86, "apply_audio_effects", Mode::Async,
        " Applies audio effects (reverb, presence boost, normalisation, silence trimming) to "
        "a WAV file: takes an input path and the effects configuration as JSON text and "
        "writes the processed result to the output path. It runs the effects chain of the "
        "ffmpeg sidecar on every platform; on any failure the raw input is copied through, so "
        "that the caller always gets an output.",
        {"input_path", "output_path", "fx_config", managed("runtime")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::audio
