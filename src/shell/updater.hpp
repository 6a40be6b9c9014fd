#pragma once
// The updater facility: finds out whether a newer release is on offer.
//
// A check fetches the update manifest from the configured endpoint and its
// detached minisign signature from the same URL with ".sig" appended,
// verifies the signature over the manifest's exact bytes with the configured
// public key, and compares the manifest's `version` with the running one. The
// manifest: {"version", "notes"?, "pub_date"?, "platforms": {<target>:
// {"url", "signature"}}, ...}; a newer version must list the asked target
// (without one, the default target). The answer is null when nothing newer is
// offered, else {"version", "body", "date", "rawJson"} with the manifest itself
// as rawJson. Installing is not carried by this build: the facility refuses it.
//
// Errors: plain texts (transport, status, signature, manifest shape).
// Threads: check_for_update blocks for the exchange; Updater::check runs it on
// a thread of its own and answers through the reply from there. Destroying
// the Updater waits for the checks in flight (each has a timeout).

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "infra/http/http_client.hpp"
#include "shell/command_handler.hpp"

namespace tolvane::shell {

inline constexpr std::string_view DEFAULT_UPDATE_TARGET = "linux-x86_64";
inline constexpr std::string_view INSTALL_REFUSED_MESSAGE =
    "installing updates is not supported by this build; download the new version to update";

struct UpdaterSettings {
    std::string endpoint;  // the manifest's URL
    std::string pubkey;    // Base64 of a minisign public key file
    std::chrono::milliseconds timeout{std::chrono::seconds(30)};

    // The application configuration's values (build settings).
    static UpdaterSettings configured();
};

// Orders two versions "1.2.3" or "1.2.3-beta.1" (a leading "v" is allowed);
// nullopt when either is not a semantic version.
std::optional<std::strong_ordering> compare_versions(std::string_view left, std::string_view right);

// The check's answer as JSON text: "null" or the offered update.
CommandOutcome check_for_update(const http::HttpClient& client, const UpdaterSettings& settings,
                                std::string_view current_version,
                                const std::optional<std::string>& target);

class Updater {
public:
    explicit Updater(UpdaterSettings settings, std::string current_version);
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    void check(std::optional<std::string> target, ReplyCallback reply);

private:
    UpdaterSettings m_settings;
    std::string m_current_version;
    http::HttpClient m_client;
    struct Check {
        std::shared_ptr<std::atomic<bool>> done;  // finished checks are joined on the next one
        std::jthread thread;
    };
    std::mutex m_mutex;
    std::vector<Check> m_checks;
};

}  // namespace tolvane::shell
