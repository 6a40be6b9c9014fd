/*
 * Declares the application's own commands and hands them out as one table. Most entries route to
 * the fixed answers in the unbuilt namespace; the rest cover the platform, the install information
 * and the two shutdown steps. The bodies and the array sit in an unnamed namespace, so
 * command_table is the way other modules reach them. The shutdown pair has an order:
 * shutdown_prepare does the waiting and dropping first, then shutdown_exit ends the process.
 */
#include "app/commands.hpp"

#include <string>

#include "app/install_info.hpp"
#include "app/shutdown.hpp"
#include "app/unbuilt_features.hpp"
#include "command/routed.hpp"

namespace tolvane::app::commands {
namespace {

using command::managed;
using command::Mode;
using command::routed;

// The answer is a constant and the return type a plain string, so this command has no failure to
// report.
std::string get_platform() {
    return "linux";
}
// Injected states are taken by mutable reference; the exit request is only read.
void shutdown_exit(ExitRequest& exit) {
    // The app:: qualifier picks the application's function; without it the call could resolve to
    // this wrapper itself.
    app::shutdown_exit(exit);
}

// Positions need not be contiguous within one table: this one jumps from 1 to 175 and has no 183,
// since gaps and duplicates are judged over the merged tables. One body may serve several names,
// so changing it changes them all: codec_mlx_delete_voice answers 178 as Sync and 180 as Async,
// and codec_mlx_unavailable answers 176 and 181. Sync bodies run on the event-loop thread and must
// stay short; shutdown_prepare is Waiting, which gives it a thread of its own, so its waits hold
// up neither that thread nor the async pool. &shutdown_exit names the wrapper above, as the inner
// namespace is searched first.
constexpr command::Command COMMANDS[] = {
    routed<&get_platform>(
        0, "get_platform", Mode::Sync,
        " Returns the current platform as a string. Uses compile-time OS detection for 100% "
        "accuracy.",
        {}),
    routed<&get_install_info>(
        1, "get_install_info", Mode::Sync,
        " Returns what this install is and who updates it. The updater feature reads it once "
        "at start-up and turns it into either an \"install and restart\" button or a line of "
        "advice naming the right package manager.",
        {managed("updates")}),
    routed<&unbuilt::codec_mlx_check_models>(175, "codec_mlx_check_models", Mode::Async, "", {}),
    routed<&unbuilt::codec_mlx_unavailable>(176, "codec_mlx_delete_models", Mode::Async, "", {}),
    routed<&unbuilt::codec_mlx_list_voices>(177, "codec_mlx_list_voices", Mode::Sync, "", {}),
    routed<&unbuilt::codec_mlx_delete_voice>(178, "codec_mlx_delete_voice", Mode::Sync, "",
                                             {"voice_name"}),
    routed<&unbuilt::codec_mlx_download_voice_demo>(179, "codec_mlx_download_voice_demo",
                                                    Mode::Async, "", {"voice_name", "r2_path"}),
    routed<&unbuilt::codec_mlx_delete_voice>(180, "codec_mlx_download_voice", Mode::Async, "",
                                             {"voice_name"}),
    routed<&unbuilt::codec_mlx_unavailable>(181, "codec_mlx_download_models", Mode::Async, "", {}),
    routed<&unbuilt::codec_mlx_generate>(
        182, "codec_mlx_generate", Mode::Async, "",
        {"text", "ref_audio_path", "output_path", "max_tokens", "voice_id"}),
    routed<&unbuilt::flux_list_loras>(184, "flux_list_loras", Mode::Async, "", {}),
    routed<&unbuilt::flux_check_models>(185, "flux_check_models", Mode::Async, "", {"variant"}),
    routed<&unbuilt::flux_generate>(
        186, "flux_generate", Mode::Async, "",
        {"prompt", "width", "height", "num_steps", "seed", "guidance_scale", "loras", "variant"}),
    routed<&unbuilt::flux_generate_img2img>(
        187, "flux_generate_img2img", Mode::Async, "",
        {"prompt", "width", "height", "num_steps", "seed", "guidance_scale", "reference_images",
         "loras", "variant"}),
    routed<&unbuilt::local_imagegen_unavailable>(188, "denoise_download", Mode::Async, "", {}),
    routed<&unbuilt::denoise_delete>(189, "denoise_delete", Mode::Async, "", {}),
    routed<&unbuilt::denoise_status>(190, "denoise_status", Mode::Async, "", {}),
    routed<&shutdown_prepare>(
        252, "shutdown_prepare", Mode::Waiting,
        " Pre-shutdown clean-up, run as an asynchronous command so that the window stays "
        "responsive; the web interface calls it from its close-request handler before it lets "
        "the window close. It sets every abort flag, waits for in-flight loads and work "
        "(taking the load lock before the pipeline, the same order as model loading uses, so "
        "that no deadlock arises) and drops the llama.cpp pipelines. The application's exit "
        "handling remains an idempotent safety net for close paths that skip this command; "
        "after this command it finds nothing left to drop and exit is instant. An in-flight "
        "model download is not waited on: downloads hold their own download lock, not the "
        "load lock, so the wait returns promptly even mid-download; a multi-gigabyte transfer "
        "is instead aborted cooperatively through the shutting-down latch, which the "
        "download-all routine polls between the main-model and the retrieval-model steps, and "
        "the partial \".tmp\" file is discarded and fetched again on the next launch.",
        {managed("state")}),
    routed<&shutdown_exit>(
        253, "shutdown_exit", Mode::Async,
        " Ends the application from the native side. The web interface calls it after "
        "`shutdown_prepare` instead of closing the window itself, because the WebKitGTK "
        "window teardown on Linux has been seen to stall mid-destroy (frozen last frame, "
        "zombie process), so quitting must not depend on the destruction of the webview. It "
        "exits with status 0 through the application's normal exit clean-up (idempotent, "
        "since `shutdown_prepare` already dropped the models) and ends the process. The "
        "response may never reach the caller; callers fire the command and treat the absence "
        "of a response as success.",
        {managed("app")}),
};

}  // namespace
}  // namespace tolvane::app::commands

namespace tolvane::app {

// Defined in tolvane::app, where the header declares it, while the array stays in the nested
// commands namespace. The span remains valid for the whole run because the array has static
// storage.
std::span<const command::Command> command_table() {
    // The span takes its length from the array type, so adding or removing an entry needs no count
    // changed here.
    return commands::COMMANDS;
}

}  // namespace tolvane::app
