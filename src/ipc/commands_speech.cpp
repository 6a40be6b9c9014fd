// Signatures of the speech commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "local_tts/records.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument zarozav_download_demo_args[] = {{"voice_name"}};
constexpr Argument zarozav_preview_args[] = {{"text"},      {"voice"}, {"mix_voice"},
                                             {"mix_ratio"}, {"speed"}, {"fx_config"}};
constexpr Argument zarozav_generate_args[] = {{"project_id"}, {"speaker_id"}, {"text"}, {"voice"},
                                              {"mix_voice"},  {"mix_ratio"},  {"speed"}};
constexpr Argument zarozav_speak_message_args[] = {{"text"}, {"voice"}, {"speed"}};
constexpr Argument codec_generate_args[] = {
    {"text"}, {"ref_audio_path"}, {"output_path"}, {"max_tokens"}};
constexpr Argument codec_mlx_delete_voice_args[] = {{"voice_name"}};
constexpr Argument codec_mlx_download_voice_demo_args[] = {{"voice_name"}, {"r2_path"}};
constexpr Argument codec_mlx_download_voice_args[] = {{"voice_name"}};
constexpr Argument codec_mlx_generate_args[] = {
    {"text"}, {"ref_audio_path"}, {"output_path"}, {"max_tokens"}, {"voice_id"}};

constexpr CommandLine LINES[] = {
    {162, "zarozav_status", Mode::Async, "speech engines", " Get the current TTS engine status.",
     std::span<const Argument>(), &describe<Fallible<tolvane::local_tts::TtsStatus>>},
    {163, "zarozav_download", Mode::Async, "speech engines",
     " Downloads the zarozav engine's model and its default voices. Progress is reported as "
     "\"zarozav:status\" events carrying the downloading state of `TtsStatus` with its percentage; "
     "when the download completes, the engine is loaded and its status becomes ready.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {164, "zarozav_download_demo", Mode::Async, "speech engines",
     " Download a Zarozav voice demo WAV from R2 and cache it locally. Returns the local file "
     "path. If already cached, returns immediately.",
     std::span<const Argument>(zarozav_download_demo_args),
     &describe<Fallible<std::string>, std::string>},
    {165, "zarozav_delete", Mode::Async, "speech engines",
     " Delete the Zarozav TTS model, voices, and demos from disk. Unloads the engine and resets "
     "status to Idle.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {166, "zarozav_list_voices", Mode::Async, "speech engines",
     " List available Zarozav voice names (downloaded .bin files).", std::span<const Argument>(),
     &describe<Fallible<std::vector<std::string>>>},
    {167, "zarozav_preview", Mode::Async, "speech engines",
     " Preview TTS audio locally using the Zarozav engine. Generates audio to a temp file without "
     "saving a DB record. Returns the temp file path for playback.",
     std::span<const Argument>(zarozav_preview_args),
     &describe<Fallible<std::string>, std::string, std::string, std::optional<std::string>,
               std::optional<float>, float, std::string>},
    {168, "zarozav_generate", Mode::Async, "speech engines",
     " Generate TTS audio locally using the Zarozav engine. Returns the generated AudioFile after "
     "saving to disk and inserting a DB record.",
     std::span<const Argument>(zarozav_generate_args),
     &describe<Fallible<tolvane::audio::AudioFile>, std::string, std::string, std::string,
               std::string, std::optional<std::string>, std::optional<float>, float>},
    {169, "zarozav_speak_message", Mode::Async, "speech engines",
     " Speak a chat message using Zarozav TTS with sentence-level streaming. Splits the text into "
     "sentence chunks, generates and plays each one sequentially. The first sentence starts "
     "playing as soon as it's generated rather than waiting for the entire message. Emits "
     "`zarozav-message:status` events for UI updates. Audio is ephemeral (temp files cleaned up "
     "after playback).",
     std::span<const Argument>(zarozav_speak_message_args),
     &describe<Fallible<Unit>, std::string, std::string, float>},
    {170, "zarozav_stop_message", Mode::Async, "speech engines",
     " Stop an in-progress `zarozav_speak_message` playback.", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {171, "codec_check_models", Mode::Async, "speech engines",
     " Check if all Deviz Ezuro model files are present on disk.", std::span<const Argument>(),
     &describe<Fallible<bool>>},
    {172, "codec_download_models", Mode::Async, "speech engines",
     " Downloads all model files of the codec engine through the presigned model downloads of the "
     "Tolvane cloud service. Progress is reported as \"codec:status\" events carrying the "
     "downloading state with its percentage.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {173, "codec_delete_models", Mode::Async, "speech engines",
     " Delete all Deviz Ezuro models from disk. Unloads the engine and resets status to Idle.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {174, "codec_generate", Mode::Async, "speech engines",
     " Generate speech audio using Deviz Ezuro (on-device voice cloning). - `text`: Text to "
     "synthesize - `ref_audio_path`: Path to reference WAV file for voice cloning - `output_path`: "
     "Path where the output WAV file will be written - `max_tokens`: Maximum tokens to generate "
     "(default 1024) Returns the output file path on success. **Note:** Generation is "
     "intentionally serialized — the engine Mutex is held for the full duration of generate(). "
     "This prevents concurrent ONNX sessions from competing for memory. Concurrent requests will "
     "queue behind the mutex.",
     std::span<const Argument>(codec_generate_args),
     &describe<Fallible<std::string>, std::string, std::string, std::string, std::optional<Size>>},
    {175, "codec_mlx_check_models", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<bool>>},
    {176, "codec_mlx_delete_models", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {177, "codec_mlx_list_voices", Mode::Sync, "shell", "", std::span<const Argument>(),
     &describe<Fallible<std::vector<std::string>>>},
    {178, "codec_mlx_delete_voice", Mode::Sync, "shell", "",
     std::span<const Argument>(codec_mlx_delete_voice_args),
     &describe<Fallible<Unit>, std::string>},
    {179, "codec_mlx_download_voice_demo", Mode::Async, "shell", "",
     std::span<const Argument>(codec_mlx_download_voice_demo_args),
     &describe<Fallible<std::string>, std::string, std::string>},
    {180, "codec_mlx_download_voice", Mode::Async, "shell", "",
     std::span<const Argument>(codec_mlx_download_voice_args),
     &describe<Fallible<Unit>, std::string>},
    {181, "codec_mlx_download_models", Mode::Async, "shell", "", std::span<const Argument>(),
     &describe<Fallible<Unit>>},
    {182, "codec_mlx_generate", Mode::Async, "shell", "",
     std::span<const Argument>(codec_mlx_generate_args),
     &describe<Fallible<std::string>, std::string, std::optional<std::string>, std::string,
               std::optional<Size>, std::optional<std::string>>},
};

}  // namespace

std::span<const CommandLine> speech_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
