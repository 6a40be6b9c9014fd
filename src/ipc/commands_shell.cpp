// Signatures of the shell commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "auth/auth_tokens.hpp"
#include "auth/records.hpp"
#include "infra/telemetry_consent.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "ipc/records/install_info.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument save_auth_tokens_args[] = {{"tokens", Secrecy::Secret}};
constexpr Argument set_telemetry_consent_args[] = {{"consent"}};
constexpr Argument auth_login_args[] = {{"email"}, {"password", Secrecy::Secret}};
constexpr Argument auth_register_args[] = {
    {"email"}, {"password", Secrecy::Secret}, {"name"}, {"agreements_accepted"}};
constexpr Argument api_request_args[] = {{"endpoint"}, {"method"}, {"body"}};
constexpr Argument generate_tts_args[] = {{"input"}};
constexpr Argument download_model_file_args[] = {{"model_id"}, {"file_path"}, {"dest_path"}};

constexpr CommandLine LINES[] = {
    {0, "get_platform", Mode::Sync, "shell",
     " Returns the current platform as a string. Uses compile-time OS detection for 100% accuracy.",
     std::span<const Argument>(), &describe<Value<std::string>>},
    {1, "get_install_info", Mode::Sync, "shell",
     " Returns what this install is and who updates it. The updater feature reads it once at "
     "start-up and turns it into either an \"install and restart\" button or a line of advice "
     "naming the right package manager.",
     std::span<const Argument>(), &describe<Value<tolvane::ipc::InstallInfo>>},
    {23, "save_auth_tokens", Mode::Sync, "account", " Saves the authentication tokens.",
     std::span<const Argument>(save_auth_tokens_args),
     &describe<Fallible<Unit>, tolvane::auth::AuthTokens>},
    {24, "get_auth_tokens", Mode::Sync, "account", " Returns the stored authentication tokens.",
     std::span<const Argument>(), &describe<Fallible<std::optional<tolvane::auth::AuthTokens>>>},
    {25, "delete_auth_tokens", Mode::Sync, "account", " Deletes the stored authentication tokens.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {26, "check_has_valid_tokens", Mode::Sync, "account",
     " Tells whether valid authentication tokens exist.", std::span<const Argument>(),
     &describe<Fallible<bool>>},
    {27, "get_telemetry_consent", Mode::Sync, "project store", "", std::span<const Argument>(),
     &describe<Value<tolvane::infra::telemetry::TelemetryConsent>>},
    {28, "set_telemetry_consent", Mode::Sync, "project store", "",
     std::span<const Argument>(set_telemetry_consent_args),
     &describe<Fallible<Unit>, tolvane::infra::telemetry::TelemetryConsent>},
    {29, "auth_login", Mode::Async, "account", " Login with email and password.",
     std::span<const Argument>(auth_login_args),
     &describe<Fallible<tolvane::auth::User>, std::string, std::string>},
    {30, "auth_register", Mode::Async, "account", " Register a new user.",
     std::span<const Argument>(auth_register_args),
     &describe<Fallible<tolvane::auth::User>, std::string, std::string, std::string, bool>},
    {31, "auth_logout", Mode::Async, "account", " Logout the current user.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {32, "auth_refresh_token", Mode::Async, "account",
     " Refreshes the access token. The account subsystem's refresh outcome reaches the web "
     "interface reduced to a boolean.",
     std::span<const Argument>(), &describe<Fallible<bool>>},
    {33, "auth_initialize", Mode::Async, "account",
     " Initialize auth by checking for existing session. Call once on app startup.",
     std::span<const Argument>(), &describe<Fallible<std::optional<tolvane::auth::User>>>},
    {34, "api_request", Mode::Async, "account",
     " Makes an authenticated request to the cloud service. It adds the Authorization header with "
     "the access token from the encrypted token store and, on a 401 answer, refreshes the token "
     "and retries the request once. It returns the raw response (status, headers, body), which the "
     "web interface wraps into a response object of its own so that existing consumers work "
     "unchanged.",
     std::span<const Argument>(api_request_args),
     &describe<Fallible<tolvane::auth::ApiResponse>, std::string, std::string,
               std::optional<std::string>>},
    {35, "generate_tts", Mode::Async, "account",
     " Generates speech audio through the cloud service, saves it to disk and inserts its database "
     "record, all in one command, so that audio bytes never cross the command boundary; the web "
     "interface plays the audio from the file path of the returned record.",
     std::span<const Argument>(generate_tts_args),
     &describe<Fallible<tolvane::audio::AudioFile>, tolvane::auth::GenerateTtsInput>},
    {36, "check_cloud_server_connectivity", Mode::Async, "account",
     " Pings the health endpoint of the cloud service from the native side, so that the web "
     "interface never needs to know the server's address.",
     std::span<const Argument>(), &describe<Fallible<tolvane::auth::ConnectivityResult>>},
    {183, "download_model_file", Mode::Async, "account",
     " Download a single model file from R2 via a cloud-server presigned URL. Emits "
     "`model-download-progress` events as bytes arrive. Writes atomically: streams to "
     "`<dest_path>.tmp`, renames on completion.",
     std::span<const Argument>(download_model_file_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {252, "shutdown_prepare", Mode::Async, "shell",
     " Pre-shutdown clean-up, run as an asynchronous command so that the window stays responsive; "
     "the web interface calls it from its close-request handler before it lets the window close. "
     "It sets every abort flag, waits for in-flight loads and work (taking the load lock before "
     "the pipeline, the same order as model loading uses, so that no deadlock arises) and drops "
     "the llama.cpp pipelines. The application's exit handling remains an idempotent safety net "
     "for close paths that skip this command; after this command it finds nothing left to drop and "
     "exit is instant. An in-flight model download is not waited on: downloads hold their own "
     "download lock, not the load lock, so the wait returns promptly even mid-download; a "
     "multi-gigabyte transfer is instead aborted cooperatively through the shutting-down latch, "
     "which the download-all routine polls between the main-model and the retrieval-model steps, "
     "and the partial \".tmp\" file is discarded and fetched again on the next launch.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
    {253, "shutdown_exit", Mode::Async, "shell",
     " Ends the application from the native side. The web interface calls it after "
     "`shutdown_prepare` instead of closing the window itself, because the WebKitGTK window "
     "teardown on Linux has been seen to stall mid-destroy (frozen last frame, zombie process), so "
     "quitting must not depend on the destruction of the webview. It exits with status 0 through "
     "the application's normal exit clean-up (idempotent, since `shutdown_prepare` already dropped "
     "the models) and ends the process. The response may never reach the caller; callers fire the "
     "command and treat the absence of a response as success.",
     std::span<const Argument>(), &describe<Fallible<Unit>>},
};

}  // namespace

std::span<const CommandLine> shell_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
