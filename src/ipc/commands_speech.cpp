// The catalogue lines of the speech commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Size;
using command::Unit;

constexpr command::Command LINES[] = {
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
    unbuilt<Fallible<bool>>(171, "codec_check_models", Mode::Async, "speech engines",
                            " Check if all Deviz Ezuro model files are present on disk.", {}),
    unbuilt<Fallible<Unit>>(
        172, "codec_download_models", Mode::Async, "speech engines",
        " Downloads all model files of the codec engine through the presigned model downloads "
        "of the Tolvane cloud service. Progress is reported as \"codec:status\" events "
        "carrying the downloading state with its percentage.",
        {}),
    unbuilt<Fallible<Unit>>(
        173, "codec_delete_models", Mode::Async, "speech engines",
        " Delete all Deviz Ezuro models from disk. Unloads the engine and resets status to "
        "Idle.",
        {}),
    unbuilt<Fallible<std::string>, std::string, std::string, std::string, std::optional<Size>>(
        174, "codec_generate", Mode::Async, "speech engines",
        " Generate speech audio using Deviz Ezuro (on-device voice cloning). - `text`: Text "
        "to synthesize - `ref_audio_path`: Path to reference WAV file for voice cloning - "
        "`output_path`: Path where the output WAV file will be written - `max_tokens`: "
        "Maximum tokens to generate (default 1024) Returns the output file path on success. "
        "**Note:** Generation is intentionally serialized — the engine Mutex is held for the "
        "full duration of generate(). This prevents concurrent ONNX sessions from competing "
        "for memory. Concurrent requests will queue behind the mutex.",
        {"text", "ref_audio_path", "output_path", "max_tokens"}),
};

}  // namespace

std::span<const command::Command> speech_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
