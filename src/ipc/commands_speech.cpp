// The catalogue lines of the speech commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "ipc/unbuilt_commands.hpp"
#include "local_tts/records.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::local_tts::TtsStatus>>(162, "zarozav_status", Mode::Async,
                                                     "speech engines",
                                                     " Get the current TTS engine status.", {}),
    unbuilt<Fallible<Unit>>(
        163, "zarozav_download", Mode::Async, "speech engines",
        " Downloads the zarozav engine's model and its default voices. Progress is reported "
        "as \"zarozav:status\" events carrying the downloading state of `TtsStatus` with its "
        "percentage; when the download completes, the engine is loaded and its status becomes "
        "ready.",
        {}),
    unbuilt<Fallible<std::string>, std::string>(
        164, "zarozav_download_demo", Mode::Async, "speech engines",
        " Download a Zarozav voice demo WAV from R2 and cache it locally. Returns the local "
        "file path. If already cached, returns immediately.",
        {"voice_name"}),
    unbuilt<Fallible<Unit>>(
        165, "zarozav_delete", Mode::Async, "speech engines",
        " Delete the Zarozav TTS model, voices, and demos from disk. Unloads the engine and "
        "resets status to Idle.",
        {}),
    unbuilt<Fallible<std::vector<std::string>>>(
        166, "zarozav_list_voices", Mode::Async, "speech engines",
        " List available Zarozav voice names (downloaded .bin files).", {}),
    unbuilt<Fallible<std::string>, std::string, std::string, std::optional<std::string>,
            std::optional<float>, float, std::string>(
        167, "zarozav_preview", Mode::Async, "speech engines",
        " Preview TTS audio locally using the Zarozav engine. Generates audio to a temp file "
        "without saving a DB record. Returns the temp file path for playback.",
        {"text", "voice", "mix_voice", "mix_ratio", "speed", "fx_config"}),
    unbuilt<Fallible<tolvane::audio::AudioFile>, std::string, std::string, std::string, std::string,
            std::optional<std::string>, std::optional<float>, float>(
        168, "zarozav_generate", Mode::Async, "speech engines",
        " Generate TTS audio locally using the Zarozav engine. Returns the generated "
        "AudioFile after saving to disk and inserting a DB record.",
        {"project_id", "speaker_id", "text", "voice", "mix_voice", "mix_ratio", "speed"}),
    unbuilt<Fallible<Unit>, std::string, std::string, float>(
        169, "zarozav_speak_message", Mode::Async, "speech engines",
        " Speak a chat message using Zarozav TTS with sentence-level streaming. Splits the "
        "text into sentence chunks, generates and plays each one sequentially. The first "
        "sentence starts playing as soon as it's generated rather than waiting for the entire "
        "message. Emits `zarozav-message:status` events for UI updates. Audio is ephemeral "
        "(temp files cleaned up after playback).",
        {"text", "voice", "speed"}),
    unbuilt<Fallible<Unit>>(170, "zarozav_stop_message", Mode::Async, "speech engines",
                            " Stop an in-progress `zarozav_speak_message` playback.", {}),
};

}  // namespace

std::span<const command::Command> speech_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
