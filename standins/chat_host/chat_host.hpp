#pragma once
// The chat host stand-in: the management routes of the dialect and the
// OpenAI-compatible model listing on one loopback port, at "/" or under a
// path prefix, in one of the modes of chat_host_mode.hpp. Its resident models
// are a tenant of a simulated graphics card, which it shares with an image
// server stand-in when both are given the same card (or serve one port, see
// host_pool.hpp). Started in the calling process (tests) or by
// tolvane-chat-host-standin.
//
// Errors: the server's IoError when the port cannot be bound. Threads: the
// accessors may be used from any thread while it runs; `clock` must outlive it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat_host/chat_host_mode.hpp"
#include "chat_host/chat_models.hpp"
#include "chat_host/misuse_log.hpp"
#include "chat_host/unload_log.hpp"
#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "shared/gpu_card.hpp"
#include "shared/standin_server.hpp"

namespace tolvane::standins::chat_host {

class HostPool;

struct ChatHostOptions {
    unsigned short port = 0;
    // Every route is served under this prefix ("/ollama"); empty: at "/".
    std::string path_prefix;
    ChatHostMode mode = ChatHostMode::Stock;
    // When set, /v1/models asks for it as a bearer token.
    std::optional<std::string> api_key;
    std::vector<InstalledModel> installed = default_installed_models();
    // The card the host's models sit on; null: a card of its own, with no
    // image server's models on it.
    std::shared_ptr<GpuCard> card;
    // The status a redirecting host answers.
    int redirect_status = 301;
    const Clock* clock = &system_clock();
    std::shared_ptr<DelayTimer> delay_timer;  // null: the steady clock
};

class ChatHost {
public:
    static Result<std::unique_ptr<ChatHost>> start(ChatHostOptions options);

    ~ChatHost();
    ChatHost(const ChatHost&) = delete;
    ChatHost& operator=(const ChatHost&) = delete;

    // "http://127.0.0.1:<port>" followed by the prefix: the management root.
    std::string base_url() const;
    // base_url() followed by "/v1": the chat base address a user types.
    std::string openai_base_url() const;
    // On a shared port, the image server's server.
    StandinServer& server() { return *m_server; }
    ChatModels& models() { return *m_models; }
    GpuCard& card() { return *m_card; }
    UnloadLog& unloads() { return *m_unloads; }
    MisuseLog& misuses() { return *m_misuses; }

    // Stops its own server; on a shared port the host pool stops the server.
    // Its models leave the card when it is destroyed.
    void stop();

private:
    friend class HostPool;

    explicit ChatHost(ChatHostOptions options);
    void mount(RouteTable& routes) const;
    // Serves on `server`, where mount() put the routes, scripting the mode's faults.
    void serve_on(StandinServer& server);

    ChatHostOptions m_options;
    std::shared_ptr<GpuCard> m_card;
    std::shared_ptr<ChatModels> m_models;
    std::shared_ptr<UnloadLog> m_unloads;
    std::shared_ptr<MisuseLog> m_misuses;
    std::unique_ptr<StandinServer> m_own_server;
    StandinServer* m_server = nullptr;
};

}  // namespace tolvane::standins::chat_host
