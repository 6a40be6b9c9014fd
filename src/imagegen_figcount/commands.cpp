// The figure-count gate's command table. Each body resolves the application
// directory afresh and moves file work to the runtime's blocking pool.

#include "imagegen_figcount/commands.hpp"

#include "auth/auth_state.hpp"
#include "command/routed.hpp"
#include "imagegen_figcount/download_progress.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_download_run.hpp"
#include "imagegen_figcount/status.hpp"
#include "infra/clock.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"

namespace tolvane::imagegen::figcount {
namespace {

using command::managed;
using command::Mode;
using command::routed;

// The directory is resolved on the calling thread; the status is worked out through the blocking
// executor and reaches the caller through the Deferred.
command::Deferred<TextResult<FigcountStatus>> figcount_status(Runtime& runtime) {
    return status_later(runtime.blocking_executor(), paths::app_data_dir());
}

// Stored whether or not the files are installed: the switch is only ever
// read together with the install check.
command::Deferred<TextResult<FigcountStatus>> figcount_set_enabled(bool enabled, Runtime& runtime) {
    // Stored before the status is asked for, so the status that comes back is requested with the
    // new value in place. If storing fails, TRY returns that error and no status is requested.
    TRY(store_gate_switch(paths::app_data_dir(), enabled));
    return status_later(runtime.blocking_executor(), paths::app_data_dir());
}

// Returns the status itself and not a Deferred, so the call lasts until download_models returns.
// The table lists it as Mode::Waiting, where the two Deferred commands are Mode::Async.
KindedResult<FigcountStatus> figcount_download_models(auth::AuthState& state, Runtime& runtime) {
    model_download::DownloadContext context{state, {paths::app_data_dir(), system_clock()}};
    // emit_download_progress returns nothing, so an event that cannot be delivered has no way to
    // fail the download.
    return download_models(context, runtime.blocking_executor(), emit_download_progress);
}

// Each row ties a handler to its number, public name, mode, description and parameter names. The
// last list follows the handler's own parameter order: "enabled" comes before managed("runtime")
// because figcount_set_enabled takes them that way round. The descriptions are string data of the
// table, so editing one changes the program and not just a comment.
constexpr command::Command COMMANDS[] = {
    routed<&figcount_status>(204, "figcount_status", Mode::Async, "", {managed("runtime")}),
    routed<&figcount_set_enabled>(
        205, "figcount_set_enabled", Mode::Async,
        " Persist the gate switch. Deliberately NOT conditioned on `installed`: the flag is "
        "only ever read together with a models-present check, so persisting it early is "
        "harmless, and refusing it here would make the Settings toggle racy against a "
        "download finishing.",
        {"enabled", managed("runtime")}),
    routed<&figcount_download_models>(
        206, "figcount_download_models", Mode::Waiting,
        " Downloads the pair of detector models (model id \"artscore\") from the Tolvane "
        "cloud service through a presigned download into the figure-count model directory "
        "(the `path` of `FigcountStatus`), verifies both pinned SHA-256 digests, and only "
        "then turns the gate's switch (`figcountEnabled` of `ComfySettings`) on. It requires "
        "a signed-in user: without a token the download is refused with \"Not authenticated — "
        "cannot download model\". One run at a time: a second call while a run is under way "
        "fails at once instead of interleaving its writes with the first.",
        {managed("state"), managed("runtime")}),
};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run
// and the caller frees nothing.
std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::imagegen::figcount
