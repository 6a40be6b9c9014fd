// The catalogue lines of the shell commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "auth/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Secrecy;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<tolvane::auth::ApiResponse>, std::string, std::string,
            std::optional<std::string>>(
        34, "api_request", Mode::Async,
        "account",
        " Makes an authenticated request to the cloud service. It adds the Authorization "
        "header with the access token from the encrypted token store and, on a 401 answer, "
        "refreshes the token and retries the request once. It returns the raw response "
        "(status, headers, body), which the web interface wraps into a response object of its "
        "own so that existing consumers work unchanged.",
        {"endpoint", "method", "body"}),
    unbuilt<Fallible<tolvane::auth::ConnectivityResult>>(
        36, "check_cloud_server_connectivity", Mode::Async, "account",
        " Pings the health endpoint of the cloud service from the native side, so that the "
        "web interface never needs to know the server's address.",
        {}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        183, "download_model_file", Mode::Async, "account",
        " Download a single model file from R2 via a cloud-server presigned URL. Emits "
        "`model-download-progress` events as bytes arrive. Writes atomically: streams to "
        "`<dest_path>.tmp`, renames on completion.",
        {"model_id", "file_path", "dest_path"}),
};

}  // namespace

std::span<const command::Command> shell_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
