#pragma once
// An image server and a chat host on one loopback port and one simulated
// graphics card, as a GPU host that runs both: the image server's routes under
// its prefix, the chat host's under its own. The port and the delay timer are
// the image server's options; the chat host's are not used. The card is the
// chat host's `card` when given, else one built from the image server's
// `card` options.
//
// Errors: the server's IoError when the port cannot be bound. Threads: as
// ComfyStandin and ChatHost.

#include <memory>

#include "chat_host/chat_host.hpp"
#include "comfyui/comfy_standin.hpp"

namespace tolvane::standins::chat_host {

struct HostPoolOptions {
    comfyui::ComfyStandinOptions comfy;
    ChatHostOptions chat;
};

class HostPool {
public:
    static Result<std::unique_ptr<HostPool>> start(HostPoolOptions options);

    comfyui::ComfyStandin& comfy() { return *m_comfy; }
    ChatHost& chat() { return *m_chat; }

    void stop() { m_comfy->stop(); }

private:
    HostPool() = default;

    std::unique_ptr<ChatHost> m_chat;
    // Declared after the chat host, so the server stops before the chat host goes.
    std::unique_ptr<comfyui::ComfyStandin> m_comfy;
};

}  // namespace tolvane::standins::chat_host
