#pragma once
// Installing an update that a check offered: the package named by the
// manifest's platform entry is downloaded over https into a private temporary
// folder, its minisign signature is verified with the configured key, and it
// is handed to the system's package installer (package_installer.hpp). Only
// .deb targets (a target name ending in "-deb") are installed here. The
// folder and the package are removed afterwards, whatever happened.
//
// Errors: plain texts naming the step that failed (entry, transport, status,
// signature, installer). Threads: any; blocks for the whole download and the
// installer's run. A requested stop ends the download as failed.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "infra/http/http_client.hpp"
#include "infra/result.hpp"

namespace tolvane::shell {

struct UpdaterSettings;

// The update a check offered and the platform entry it was offered for.
struct UpdateOffer {
    std::string version;
    std::string target;
    std::optional<std::string> url;        // the entry's package URL, when it names one
    std::optional<std::string> signature;  // the package's minisign signature, likewise
};

// What the page is told while the package downloads.
struct DownloadEvent {
    enum class Kind { Started, Progress, Finished };
    Kind kind = Kind::Started;
    std::optional<std::uint64_t> content_length;  // Started: the size the server announced
    std::uint64_t chunk_length = 0;               // Progress: bytes since the last event
};
using DownloadListener = std::function<void(const DownloadEvent&)>;

// As the page reads it: {"event":"Started","contentLength":n or null},
// {"event":"Progress","chunkLength":n}, {"event":"Finished"}.
std::string download_event_json(const DownloadEvent& event);

TextResult<void> install_update(const http::HttpClient& client, const UpdaterSettings& settings,
                                const UpdateOffer& offer, const DownloadListener& on_event,
                                std::stop_token stop = {});

}  // namespace tolvane::shell
