// The catalogue lines of the shell commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "auth/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Secrecy;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::optional<tolvane::auth::User>>>(
        33, "auth_initialize", Mode::Async, "account",
        " Initialize auth by checking for existing session. Call once on app startup.", {}),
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
    unbuilt<Fallible<tolvane::audio::AudioFile>, tolvane::auth::GenerateTtsInput>(
        35, "generate_tts", Mode::Async, "account",
        " Generates speech audio through the cloud service, saves it to disk and inserts its "
        "database record, all in one command, so that audio bytes never cross the command "
        "boundary; the web interface plays the audio from the file path of the returned "
        "record.",
        {"input"}),
    unbuilt<Fallible<tolvane::auth::ConnectivityResult>>(
        36, "check_cloud_server_connectivity", Mode::Async, "account",
        " Pings the health endpoint of the cloud service from the native side, so that the "
        "web interface never needs to know the server's address.",
        {}),
};

}  // namespace

std::span<const command::Command> shell_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
