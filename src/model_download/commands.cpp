// The model download module's command table. The body binds the download to
// the application directory, the real clock and the installed progress emitter.

#include "model_download/commands.hpp"

#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "model_download/single_file_download.hpp"

namespace tolvane::model_download {
namespace {

using command::managed;
using command::Mode;
using command::routed;

KindedResult<void> download_model_file(std::string_view model_id, std::string_view file_path,
                                       std::string_view dest_path, auth::AuthState& state) {
    DownloadContext context{state, {paths::app_data_dir(), system_clock()}};
    return download_single_model_file(context, model_id, file_path, dest_path, emit_progress_event);
}

constexpr command::Command COMMANDS[] = {
    routed<&download_model_file>(
        183, "download_model_file", Mode::Waiting,
        " Download a single model file from R2 via a cloud-server presigned URL. Emits "
        "`model-download-progress` events as bytes arrive. Writes atomically: streams to "
        "`<dest_path>.tmp`, renames on completion.",
        {"model_id", "file_path", "dest_path", managed("state")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::model_download
