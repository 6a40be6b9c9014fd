// The codec engine's command table. The status check runs on the async pool,
// the bodies that wait on threads of their own; the loads, generations and
// file work move on to the blocking pool.

#include "local_tts_codec/commands.hpp"

#include <optional>

#include "auth/auth_state.hpp"
#include "command/routed.hpp"
#include "command/size_value.hpp"
#include "infra/clock.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "local_tts_codec/model_deletion.hpp"
#include "local_tts_codec/model_download_run.hpp"
#include "local_tts_codec/speech_generation.hpp"

namespace tolvane::local_tts_codec {
namespace {

using command::managed;
using command::Mode;
using command::routed;
using command::SizeValue;

// Short enough to answer directly on the async pool, and it has no error to return: a missing
// model is simply false. The list of expected files is worked out anew on each call from the
// engine's CUDA and fp16 switches, so the answer can change although no file did.
TextResult<bool> codec_check_models(CodecServices& services) {
    return services.models_present();
}

KindedResult<void> codec_download_models(CodecTtsState& state, CodecServices& services,
                                         auth::AuthState& auth) {
    // The context is a local of this call and lasts until download_codec_models returns.
    model_download::DownloadContext transfer{auth, {services.app_dir, system_clock()}};
    return download_codec_models(state, services, transfer);
}

// Takes the state as well as the services because a deletion also unloads the engine and resets
// the status.
TextResult<void> codec_delete_models(CodecTtsState& state, CodecServices& services) {
    return delete_codec_models(state, services);
}

KindedResult<std::string> codec_generate(std::string_view text, std::string_view ref_audio_path,
                                         std::string_view output_path,
                                         std::optional<SizeValue> max_tokens, CodecTtsState& state,
                                         CodecServices& services) {
    // Only an absent max_tokens gets the default; a given value, even 0, is passed on as it is.
    // The engine applies the limit to each chunk of text, so a long text can produce more tokens
    // in total.
    return generate_speech(state, services, system_clock(),
                           {.text = text,
                            .ref_audio_path = ref_audio_path,
                            .output_path = output_path,
                            .max_tokens = max_tokens ? max_tokens->value : DEFAULT_MAX_TOKENS});
}

// Each entry binds a body to its command name, its mode and the names of its arguments. The names
// must follow the order of the body's parameters, and managed(...) marks those that come from
// managed state instead of the caller. Adding or moving a parameter therefore means changing its
// entry too. The default of 1024 in the text of codec_generate is written out by hand and does not
// follow DEFAULT_MAX_TOKENS.
constexpr command::Command COMMANDS[] = {
    routed<&codec_check_models>(171, "codec_check_models", Mode::Async,
                                " Check if all Deviz Ezuro model files are present on disk.",
                                {managed("services")}),
    routed<&codec_download_models>(
        172, "codec_download_models", Mode::Waiting,
        " Downloads all model files of the codec engine through the presigned model downloads "
        "of the Tolvane cloud service. Progress is reported as \"codec:status\" events "
        "carrying the downloading state with its percentage.",
        {managed("state"), managed("services"), managed("auth")}),
    routed<&codec_delete_models>(
        173, "codec_delete_models", Mode::Waiting,
        " Delete all Deviz Ezuro models from disk. Unloads the engine and resets status to "
        "Idle.",
        {managed("state"), managed("services")}),
    routed<&codec_generate>(
        174, "codec_generate", Mode::Waiting,
        " Generate speech audio using Deviz Ezuro (on-device voice cloning). - `text`: Text "
        "to synthesize - `ref_audio_path`: Path to reference WAV file for voice cloning - "
        "`output_path`: Path where the output WAV file will be written - `max_tokens`: "
        "Maximum tokens to generate (default 1024) Returns the output file path on success. "
        "**Note:** Generation is intentionally serialized — the engine Mutex is held for the "
        "full duration of generate(). This prevents concurrent ONNX sessions from competing "
        "for memory. Concurrent requests will queue behind the mutex.",
        {"text", "ref_audio_path", "output_path", "max_tokens", managed("state"),
         managed("services")}),
};

}  // namespace

// The span points at a constant array with static storage, so callers may keep it without owning
// anything.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::local_tts_codec
