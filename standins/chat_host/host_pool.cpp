/*
 * Builds the chat host first, then starts the image server with the chat routes mounted in it, and
 * last hands that server to the chat host.
 */
#include "chat_host/host_pool.hpp"

namespace tolvane::standins::chat_host {

Result<std::unique_ptr<HostPool>> HostPool::start(HostPoolOptions options) {
    std::unique_ptr<HostPool> pool(new HostPool());
    auto card = options.chat.card ? options.chat.card
                                  : std::make_shared<GpuCard>(std::move(options.comfy.card));
    options.chat.card = card;
    options.comfy.shared_card = card;
    pool->m_chat.reset(new ChatHost(std::move(options.chat)));
    // The raw pointer stays valid because the pool owns the chat host on the heap and destroys it
    // after the server.
    options.comfy.more_routes = [chat = pool->m_chat.get()](RouteTable& routes) {
        chat->mount(routes);
    };
    pool->m_comfy = TRY(comfyui::ComfyStandin::start(std::move(options.comfy)));
    pool->m_chat->serve_on(pool->m_comfy->server());
    return pool;
}

}  // namespace tolvane::standins::chat_host
