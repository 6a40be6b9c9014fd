// The catalogue lines of the audio commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/media_records.hpp"
#include "audio/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::audio::Speaker>, tolvane::audio::SaveSpeakerInput>(
        73, "save_speaker", Mode::Sync, "narration and audio", " Save or update a speaker profile",
        {"input"}),
    unbuilt<Fallible<std::vector<tolvane::audio::Speaker>>, std::string>(
        74, "list_speakers", Mode::Sync, "narration and audio", " List all speakers for a project",
        {"project_id"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        75, "delete_speaker", Mode::Sync, "narration and audio",
        " Delete a speaker and all associated audio files", {"project_id", "speaker_id"}),
    unbuilt<Fallible<std::vector<tolvane::audio::AudioFile>>, std::string, std::string>(
        76, "list_audio_files", Mode::Sync, "narration and audio",
        " List audio files for a speaker", {"project_id", "speaker_id"}),
    unbuilt<Fallible<std::vector<tolvane::audio::AudioFile>>, std::string>(
        77, "list_all_audio_files", Mode::Sync, "narration and audio",
        " List all audio files for a project (across all speakers)", {"project_id"}),
    unbuilt<Fallible<std::string>, std::string>(
        78, "read_audio_file", Mode::Sync, "narration and audio",
        " Reads an audio file from disk and returns it as a base64 data URL. The web "
        "interface plays audio from this URL because the asset protocol does not work for "
        "audio elements on all platforms.",
        {"file_path"}),
    unbuilt<Fallible<tolvane::audio::AudioPeaks>, std::string, std::uint32_t>(
        79, "read_audio_peaks", Mode::Sync, "narration and audio",
        " Reads a WAV file from disk and returns its waveform summary over the requested "
        "number of buckets; on Linux the webview never receives the samples themselves.",
        {"file_path", "buckets"}),
    unbuilt<Fallible<Unit>, std::string, std::optional<bool>>(
        80, "play_audio_native", Mode::Async, "narration and audio",
        " Plays an audio file with the system's audio player; on Linux it tries `pw-play`, "
        "then `aplay`, then `paplay`.",
        {"file_path", "skip_cleanup"}),
    unbuilt<Fallible<Unit>>(81, "stop_audio_native", Mode::Async, "narration and audio",
                            " Stop the currently playing native audio.", {}),
    unbuilt<Fallible<Unit>, std::string>(
        82, "speak_text", Mode::Async, "narration and audio",
        " Speak text aloud using the system TTS engine. Stores the child process in "
        "AudioPlaybackState so stop_speaking / is_speaking work. Returns immediately after "
        "spawning (does not wait for speech to complete).",
        {"text"}),
    unbuilt<Fallible<Unit>>(83, "stop_speaking", Mode::Async, "narration and audio",
                            " Stop any active TTS speech.", {}),
    unbuilt<Fallible<bool>>(84, "is_speaking", Mode::Async, "narration and audio",
                            " Check whether TTS is still actively speaking.", {}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        85, "delete_audio_file", Mode::Sync, "narration and audio",
        " Delete an audio file from disk and database", {"project_id", "audio_file_id"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        86, "apply_audio_effects", Mode::Async, "narration and audio",
        " Applies audio effects (reverb, presence boost, normalisation, silence trimming) to "
        "a WAV file: takes an input path and the effects configuration as JSON text and "
        "writes the processed result to the output path. It runs the effects chain of the "
        "ffmpeg sidecar on every platform; on any failure the raw input is copied through, so "
        "that the caller always gets an output.",
        {"input_path", "output_path", "fx_config"}),
    unbuilt<Fallible<std::vector<tolvane::audio::RefAudioInfo>>>(
        87, "list_ref_audios", Mode::Sync, "narration and audio",
        " List all saved reference audio files with display names.", {}),
    unbuilt<Fallible<std::string>, std::string>(
        88, "resolve_ref_audio_path", Mode::Sync, "narration and audio",
        " Resolve a ref audio filename to its full path in ~/tolvane/studio/voices/. If the "
        "input is already an absolute path, returns it as-is.",
        {"filename"}),
    unbuilt<Fallible<Unit>, std::string, std::string>(
        89, "rename_ref_audio", Mode::Sync, "narration and audio",
        " Rename a ref audio's display name in metadata.", {"filename", "display_name"}),
    unbuilt<Fallible<std::string>>(
        90, "get_audio_preview_dir", Mode::Sync, "narration and audio",
        " Get the audio preview directory path (for writing temp preview files).", {}),
    unbuilt<Fallible<tolvane::audio::RefAudioValidation>, std::string>(
        91, "validate_ref_audio", Mode::Sync, "narration and audio",
        " Validate a WAV file for use as voice-cloning reference audio. Checks format, sample "
        "format (16-bit PCM or 32-bit float), duration (5-15s), and size (≤50 MB).",
        {"path"}),
};

}  // namespace

std::span<const command::Command> audio_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
