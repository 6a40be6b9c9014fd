// The zarozav engine's command table. The readings run on the async pool,
// the downloads and the removal on threads of their own; the existence
// checks, the removal and the engine load move on to the blocking pool.

#include "local_tts/commands.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_state.hpp"
#include "command/routed.hpp"
#include "infra/clock.hpp"
#include "local_tts/demo_download.hpp"
#include "local_tts/engine_loading.hpp"
#include "local_tts/model_deletion.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts/voice_files.hpp"
#include "local_tts/zarozav_download.hpp"

namespace tolvane::local_tts {
namespace {

using command::managed;
using command::Mode;
using command::routed;

// A new context is built for each call of a download command, so what one download changes in it,
// such as the demo's temporary_name, does not carry over to the next.
model_download::DownloadContext download_context(auth::AuthState& auth, const ZarozavHost& host) {
    return {auth, {host.app_dir, system_clock()}};
}

// Only the stored value: neither the model folder nor the slot is looked at.
TextResult<TtsStatus> zarozav_status(TtsState& state) {
    return state.status->get();
}

// Takes the whole host and not just its app_dir, because a finished download goes on to load the
// engine, which needs the resources, loader, pool and output stream too.
KindedResult<void> zarozav_download(TtsState& state, ZarozavHost& host, auth::AuthState& auth) {
    model_download::DownloadContext context = download_context(auth, host);
    return download_into_state(state, host, context);
}

KindedResult<std::string> zarozav_download_demo(ZarozavHost& host, auth::AuthState& auth,
                                                std::string_view voice_name) {
    // A named local is needed here: download_demo takes the context by non-const reference and
    // writes to it.
    model_download::DownloadContext context = download_context(auth, host);
    return download_demo(context, host.app_dir, voice_name);
}

TextResult<void> zarozav_delete(TtsState& state, ZarozavHost& host) {
    // host.blocking is null in a default-built ZarozavHost, so the host has to be filled before
    // this command may run.
    return delete_model_files(state, host.app_dir, *host.blocking);
}

TextResult<std::vector<std::string>> zarozav_list_voices(ZarozavHost& host) {
    return list_voice_files(host.app_dir);
}

// Mode::Waiting marks the commands that block on the network or on another pool's job, which would
// hold up a thread of the async pool. The names in braces follow the function's parameters in
// order: (host, auth, voice_name) is matched by managed("host"), managed("auth"), "voice_name". A
// parameter that is moved or added has to be moved or added here too.
constexpr command::Command COMMANDS[] = {
    routed<&zarozav_status>(162, "zarozav_status", Mode::Async,
                            " Get the current TTS engine status.", {managed("state")}),
    routed<&zarozav_download>(
        163, "zarozav_download", Mode::Waiting,
        " Downloads the zarozav engine's model and its default voices. Progress is reported "
        "as \"zarozav:status\" events carrying the downloading state of `TtsStatus` with its "
        "percentage; when the download completes, the engine is loaded and its status becomes "
        "ready.",
        {managed("state"), managed("host"), managed("auth")}),
    routed<&zarozav_download_demo>(
        164, "zarozav_download_demo", Mode::Waiting,
        " Download a Zarozav voice demo WAV from R2 and cache it locally. Returns the local "
        "file path. If already cached, returns immediately.",
        {managed("host"), managed("auth"), "voice_name"}),
    routed<&zarozav_delete>(
        165, "zarozav_delete", Mode::Waiting,
        " Delete the Zarozav TTS model, voices, and demos from disk. Unloads the engine and "
        "resets status to Idle.",
        {managed("state"), managed("host")}),
    routed<&zarozav_list_voices>(166, "zarozav_list_voices", Mode::Async,
                                 " List available Zarozav voice names (downloaded .bin files).",
                                 {managed("host")}),
};

}  // namespace

// The span views a constexpr array with static storage, so it stays valid for the whole run and
// the caller owns nothing.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::local_tts
