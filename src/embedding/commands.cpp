// The embedding engine's command table. The status runs on the async pool,
// the download on a thread of its own; its file work moves on to the
// blocking pool.

#include "embedding/commands.hpp"

#include "auth/auth_state.hpp"
#include "command/routed.hpp"
#include "embedding/embedding_state.hpp"
#include "embedding/probe_download.hpp"
#include "infra/clock.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"

namespace tolvane::embedding {
namespace {

using command::managed;
using command::Mode;
using command::routed;

// Only the stored value: neither the model folder nor the slot is looked at.
TextResult<EmbeddingStatus> probe_status(EmbeddingState& state) {
    return state.status->get();
}

KindedResult<void> probe_download(EmbeddingState& state, auth::AuthState& auth, Runtime& runtime) {
    model_download::DownloadContext transfer{auth, {paths::app_data_dir(), system_clock()}};
    EmbeddingDownload download{.transfer = transfer,
                               .blocking = runtime.blocking_executor(),
                               .on_progress = [&state](std::uint8_t pct) {
                                   state.status->announce(status::Downloading{pct});
                               }};
    return download_into_state(state, download);
}

constexpr command::Command COMMANDS[] = {
    routed<&probe_status>(218, "probe_status", Mode::Async, "", {managed("state")}),
    routed<&probe_download>(219, "probe_download", Mode::Waiting, "",
                            {managed("state"), managed("auth"), managed("runtime")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::embedding
