#pragma once
// The updater facility: finds out whether a newer release is on offer, and
// installs the one it found.
//
// A check fetches the update manifest from the configured endpoint and its
// detached minisign signature from the same URL with ".sig" appended,
// verifies the signature over the manifest's exact bytes with the configured
// public key, and compares the manifest's `version` with the running one. The
// manifest: {"version", "notes"?, "pub_date"?, "platforms": {<target>:
// {"url", "signature"}}, ...}; a newer version must list the asked target
// (without one, the default target). The answer is null when nothing newer is
// offered, else {"version", "body", "date", "rawJson"} with the manifest itself
// as rawJson. The Updater keeps the last offer so that it can be installed
// (update_install.hpp); downloading and installing as separate steps is not
// carried by this build.
//
// Errors: plain texts (transport, status, signature, manifest shape); a newer
// version that does not list the target is unavailable, with the record
// {"what": "update_platform"}.
// Threads: find_update blocks for the exchange; Updater::check and
// Updater::download_and_install run on a thread of their own and answer
// through the reply from there. Destroying the Updater cancels a download in
// flight and waits for its threads (each exchange has a timeout).

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "infra/http/http_client.hpp"
#include "shell/command_handler.hpp"
#include "shell/update_install.hpp"

namespace tolvane::context {
struct AppContext;
}

namespace tolvane::shell {

inline constexpr std::string_view DEFAULT_UPDATE_TARGET = "linux-x86_64";
inline constexpr std::string_view INSTALL_REFUSED_MESSAGE =
    "installing updates is not supported by this build; download the new version to update";

// Plain http for the package download: refused, or allowed to 127.0.0.1 only
// (the tests' loopback server; the signature still has to verify).
enum class LoopbackHttp { Refused, Allowed };

struct UpdaterSettings {
    std::string endpoint;  // the manifest's URL
    std::string pubkey;    // Base64 of a minisign public key file
    std::chrono::milliseconds timeout{std::chrono::seconds(30)};
    // A package download fails when no byte arrives for this long.
    std::chrono::seconds download_stall_timeout{std::chrono::seconds(60)};
    LoopbackHttp loopback_http = LoopbackHttp::Refused;

    // The "updater" object of the application context's plugin settings. A
    // missing or malformed object leaves the endpoint empty: every check fails.
    static UpdaterSettings configured(const context::AppContext& app);
};

// Orders two versions "1.2.3" or "1.2.3-beta.1" (a leading "v" is allowed);
// nullopt when either is not a semantic version.
std::optional<std::strong_ordering> compare_versions(std::string_view left, std::string_view right);

// What a check found: the answer for the page and what installing it needs.
struct FoundUpdate {
    std::string answer_json;  // {"version", "body", "date", "rawJson"}
    UpdateOffer offer;
};

// nullopt when nothing newer is offered.
KindedResult<std::optional<FoundUpdate>> find_update(const http::HttpClient& client,
                                                     const UpdaterSettings& settings,
                                                     std::string_view current_version,
                                                     const std::optional<std::string>& target);

// The check's answer as JSON text: "null" or the offered update.
CommandReply check_for_update(const http::HttpClient& client, const UpdaterSettings& settings,
                              std::string_view current_version,
                              const std::optional<std::string>& target);

// How the updater answers a call: with its result, or its failure and the kind it has.
using UpdaterReply = std::function<void(CommandReply)>;

class Updater {
public:
    explicit Updater(UpdaterSettings settings, std::string current_version);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    void check(std::optional<std::string> target, UpdaterReply reply);

    // Installs the update the last successful check offered, which must be
    // `version`; answers "null" once the package is installed. Refused while
    // another install runs, and when no check offered that version.
    // `on_event` is called on the install's thread.
    void download_and_install(std::string version, DownloadListener on_event, UpdaterReply reply);

private:
    void start(std::function<void(std::stop_token)> job);

    UpdaterSettings m_settings;
    std::string m_current_version;
    http::HttpClient m_client;
    struct Job {
        std::shared_ptr<std::atomic<bool>> done;  // finished jobs are joined on the next one
        std::jthread thread;
    };
    std::mutex m_mutex;
    std::optional<UpdateOffer> m_offer;  // guarded by m_mutex
    std::atomic<bool> m_installing{false};
    std::vector<Job> m_jobs;
};

}  // namespace tolvane::shell
