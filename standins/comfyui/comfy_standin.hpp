#pragma once
// The image server stand-in: its HTTP routes and progress socket on one
// loopback port, at "/" or under a path prefix, with the prompt queue, the
// image folders, the user-data area, the installed models and a simulated
// graphics card behind them. Started in the calling process (tests) or by
// tolvane-comfyui-standin (the run command).
//
// Errors: the server's IoError when the port cannot be bound, and the TLS
// front's when its certificate cannot be loaded. Threads: the
// accessors may be used from any thread while it runs; `clock` must outlive it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "comfyui/client_sockets.hpp"
#include "comfyui/file_store.hpp"
#include "comfyui/job_engine.hpp"
#include "comfyui/node_catalogue.hpp"
#include "comfyui/user_data_store.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "shared/gpu_card.hpp"
#include "shared/standin_server.hpp"
#include "shared/tls_front.hpp"

namespace tolvane::standins::comfyui {

inline constexpr std::string_view STANDIN_COMFYUI_VERSION = "0.3.44";

struct ComfyStandinOptions {
    unsigned short port = 0;
    // Every route is served under this prefix ("/comfy"); empty: at "/".
    std::string path_prefix;
    ModelFolders model_folders = default_model_folders();
    GpuCardOptions card;
    // When set, the card the stand-in reports and loads instead of one built
    // from `card`: a card it shares with a chat host on the same GPU host.
    std::shared_ptr<GpuCard> shared_card;
    // Adds routes of another stand-in to this one's server before it starts,
    // so both answer on one port (a chat host beside the image server).
    std::function<void(RouteTable&)> more_routes;
    JobScript default_script;
    const Clock* clock = &system_clock();
    std::shared_ptr<DelayTimer> delay_timer;  // null: the steady clock
    // When set, the same routes also answer over TLS with this certificate,
    // on a port of their own (secure_base_url).
    std::optional<TlsIdentity> tls;
};

class ComfyStandin {
public:
    static Result<std::unique_ptr<ComfyStandin>> start(ComfyStandinOptions options);

    ~ComfyStandin();
    ComfyStandin(const ComfyStandin&) = delete;
    ComfyStandin& operator=(const ComfyStandin&) = delete;

    // "http://127.0.0.1:<port>" followed by the path prefix: what a user types.
    std::string base_url() const;
    // "https://127.0.0.1:<TLS port>" followed by the path prefix, when started
    // with a TLS identity.
    std::optional<std::string> secure_base_url() const;
    StandinServer& server() { return *m_server; }
    JobEngine& jobs() { return *m_jobs; }
    GpuCard& card() { return *m_card; }
    FileStore& files() { return *m_files; }
    UserDataStore& user_data() { return *m_user_data; }
    ClientSockets& sockets() { return *m_sockets; }

    // Stops the server first, so no route reaches the engine while it stops.
    void stop();

private:
    ComfyStandin() = default;

    std::string m_prefix;
    std::shared_ptr<GpuCard> m_card;
    std::shared_ptr<FileStore> m_files;
    std::shared_ptr<UserDataStore> m_user_data;
    std::shared_ptr<ClientSockets> m_sockets;
    std::shared_ptr<const NodeCatalogue> m_catalogue;
    std::shared_ptr<JobEngine> m_jobs;
    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<TlsFront> m_front;
};

}  // namespace tolvane::standins::comfyui
