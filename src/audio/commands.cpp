// The narration module's command table. The cloud speech body binds the
// account's application directory and the real clock; system speech and
// native playback bind the system's programs, the real clock, the preview
// folder and the blocking pool; the effects bind the ffmpeg sidecar beside the
// running program; the speaker, audio file and reference recording commands
// call their operations directly.

#include "audio/commands.hpp"

#include "audio/apply_audio_effects.hpp"
#include "audio/audio_files.hpp"
#include "audio/cloud_speech_file.hpp"
#include "audio/native_playback.hpp"
#include "audio/ref_audio.hpp"
#include "audio/ref_audio_validation.hpp"
#include "audio/speakers.hpp"
#include "audio/system_speech.hpp"
#include "audio/wav_peaks.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"

namespace tolvane::audio {
namespace {

using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;

// Supplies what the interface cannot send: the application data folder and the system clock. The
// limits argument is left out, so the defaults of TtsLimits apply. The call returns only when the
// audio has been fetched and filed, which is why its table row uses Mode::Waiting.
TextResult<AudioFile> generate_tts(const auth::GenerateTtsInput& input, auth::AuthState& state) {
    return generate_cloud_speech(state, input, {paths::app_data_dir(), system_clock()});
}

// The wrapper shares its name with the operation it calls. Inside this unnamed namespace the plain
// name means the wrapper, while audio:: finds the operation declared directly in that namespace,
// so dropping the qualifier would make the name refer to the wrapper again. The same holds for the
// wrappers below. A skip_cleanup that is absent or false gives PreviewCleanup::Clean, and only an
// explicit true gives Skip.
KindedResult<void> play_audio_native(std::string_view file_path, std::optional<bool> skip_cleanup,
                                     AudioPlaybackState& state, Runtime& runtime) {
    return audio::play_audio_native(
        state, system_audio(runtime.blocking_executor()), file_path,
        skip_cleanup.value_or(false) ? PreviewCleanup::Skip : PreviewCleanup::Clean);
}

// Needs only the playback state and no system_audio, unlike stop_speaking. The state must be the
// same managed object that play_audio_native was given, or there is nothing to stop.
TextResult<void> stop_audio_native(AudioPlaybackState& state) {
    return audio::stop_audio_native(state);
}

// Uses the same AudioPlaybackState type as native playback, and the system programs are bound anew
// for each call from the runtime's blocking executor. The text is only borrowed for the length of
// the call.
TextResult<void> speak_text(std::string_view text, AudioPlaybackState& state, Runtime& runtime) {
    return audio::speak_text(state, system_audio(runtime.blocking_executor()), text);
}

// Returns nothing, so the interface cannot learn from this command whether any speech was stopped;
// is_speaking answers that question.
void stop_speaking(AudioPlaybackState& state, Runtime& runtime) {
    audio::stop_speaking(state, system_audio(runtime.blocking_executor()));
}

// Fallible in the interface's bindings, although it never fails.
TextResult<bool> is_speaking(AudioPlaybackState& state) {
    return audio::is_speaking(state);
}

// Builds the effects context for this one call and keeps it alive until the operation returns.
// With no resource folder set, the development folder is the only place named for impulse
// responses. A rejected effects run still ends in success when the raw copy works, so success here
// does not prove that the effects were applied.
KindedResult<void> apply_audio_effects(std::string_view input_path, std::string_view output_path,
                                       std::string_view fx_config, Runtime& runtime) {
    // The shell names no resource folder: the impulse responses come from the source tree's.
    const EffectsContext context{
        .ffmpeg = ffmpeg_sidecar(runtime.blocking_executor()),
        .impulse_responses = {.resource_dir = std::nullopt, .dev_dir = impulse_response_dev_dir()}};
    return audio::apply_audio_effects(context, input_path, output_path, fx_config);
}

// Bodies that give an operation the form its command has on the interface.
namespace bodies {

// Adds the system clock, which the interface has no means of sending, and leaves the Result as it
// is; the table row turns its error into display text.
Result<Speaker> save_speaker(const SaveSpeakerInput& input) {
    return audio::save_speaker(input, system_clock());
}
// Never fails; the interface treats the command as one that can.
TextResult<std::string> resolve_ref_audio_path(std::string_view filename) {
    return audio::resolve_ref_audio_path(filename);
}

}  // namespace bodies

// Each row ties a function to its command name, mode, description and argument names. The names
// follow the function's parameters in order, and managed marks those that the program supplies,
// such as the playback state and the runtime, so a changed signature needs its row changed too.
// Functions returning Result, such as list_audio_files, add ErrorRoad::DisplayText, while those
// returning TextResult or KindedResult, such as read_audio_file, leave it out. The leading numbers
// do not ascend through the table: 91 comes before 80, so do not rely on a row's position.
constexpr command::Command COMMANDS[] = {
    routed<&generate_tts>(
        35, "generate_tts", Mode::Waiting,
        " Generates speech audio through the cloud service, saves it to disk and inserts its "
        "database record, all in one command, so that audio bytes never cross the command "
        "boundary; the web interface plays the audio from the file path of the returned "
        "record.",
        {"input", managed("state")}),
    routed<&bodies::save_speaker>(73, "save_speaker", Mode::Sync,
                                  " Save or update a speaker profile", {"input"},
                                  ErrorRoad::DisplayText),
    routed<&list_speakers>(74, "list_speakers", Mode::Sync, " List all speakers for a project",
                           {"project_id"}, ErrorRoad::DisplayText),
    routed<&delete_speaker>(75, "delete_speaker", Mode::Sync,
                            " Delete a speaker and all associated audio files",
                            {"project_id", "speaker_id"}, ErrorRoad::DisplayText),
    routed<&list_audio_files>(76, "list_audio_files", Mode::Sync, " List audio files for a speaker",
                              {"project_id", "speaker_id"}, ErrorRoad::DisplayText),
    routed<&list_all_audio_files>(77, "list_all_audio_files", Mode::Sync,
                                  " List all audio files for a project (across all speakers)",
                                  {"project_id"}, ErrorRoad::DisplayText),
    routed<&read_audio_file>(
        78, "read_audio_file", Mode::Sync,
        " Reads an audio file from disk and returns it as a base64 data URL. The web "
        "interface plays audio from this URL because the asset protocol does not work for "
        "audio elements on all platforms.",
        {"file_path"}),
    routed<&read_audio_peaks>(
        79, "read_audio_peaks", Mode::Sync,
        " Reads a WAV file from disk and returns its waveform summary over the requested "
        "number of buckets; on Linux the webview never receives the samples themselves.",
        {"file_path", "buckets"}),
    routed<&delete_audio_file>(85, "delete_audio_file", Mode::Sync,
                               " Delete an audio file from disk and database",
                               {"project_id", "audio_file_id"}, ErrorRoad::DisplayText),
    routed<&list_ref_audios>(87, "list_ref_audios", Mode::Sync,
                             " List all saved reference audio files with display names.", {}),
    routed<&bodies::resolve_ref_audio_path>(
        88, "resolve_ref_audio_path", Mode::Sync,
        " Resolve a ref audio filename to its full path in ~/tolvane/studio/voices/. If the "
        "input is already an absolute path, returns it as-is.",
        {"filename"}),
    routed<&rename_ref_audio>(89, "rename_ref_audio", Mode::Sync,
                              " Rename a ref audio's display name in metadata.",
                              {"filename", "display_name"}),
    routed<&get_audio_preview_dir>(
        90, "get_audio_preview_dir", Mode::Sync,
        " Get the audio preview directory path (for writing temp preview files).", {}),
    routed<&validate_ref_audio>(
        91, "validate_ref_audio", Mode::Sync,
        " Validate a WAV file for use as voice-cloning reference audio. Checks format, sample "
        "format (16-bit PCM or 32-bit float), duration (5-15s), and size (≤50 MB).",
        {"path"}),
    routed<&play_audio_native>(
        80, "play_audio_native", Mode::Waiting,
        " Plays an audio file with the system's audio player; on Linux it tries `pw-play`, "
        "then `aplay`, then `paplay`.",
        {"file_path", "skip_cleanup", managed("state"), managed("runtime")}),
    routed<&stop_audio_native>(81, "stop_audio_native", Mode::Waiting,
                               " Stop the currently playing native audio.", {managed("state")}),
    routed<&speak_text>(
        82, "speak_text", Mode::Waiting,
        " Speak text aloud using the system TTS engine. Stores the child process in "
        "AudioPlaybackState so stop_speaking / is_speaking work. Returns immediately after "
        "spawning (does not wait for speech to complete).",
        {"text", managed("state"), managed("runtime")}),
    routed<&stop_speaking>(83, "stop_speaking", Mode::Waiting, " Stop any active TTS speech.",
                           {managed("state"), managed("runtime")}),
    routed<&is_speaking>(84, "is_speaking", Mode::Async,
                         " Check whether TTS is still actively speaking.", {managed("state")}),
    routed<&apply_audio_effects>(
        86, "apply_audio_effects", Mode::Waiting,
        " Applies audio effects (reverb, presence boost, normalisation, silence trimming) to "
        "a WAV file: takes an input path and the effects configuration as JSON text and "
        "writes the processed result to the output path. It runs the effects chain of the "
        "ffmpeg sidecar on every platform; on any failure the raw input is copied through, so "
        "that the caller always gets an output.",
        {"input_path", "output_path", "fx_config", managed("runtime")}),
};

}  // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it
// without copying. Its length comes from the array itself, and a new row needs no count updated
// here.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::audio
