/*
 * Assembles a chat host from its models, logs and routes, and ties it to a server. The constructor
 * builds the state, mount puts handlers that share it into a route table, and serve_on records the
 * server and scripts the mode's faults. start runs these steps for a host with its own port; the
 * addresses can be asked for only after serve_on.
 */
#include "chat_host/chat_host.hpp"

#include "chat_host/management_routes.hpp"
#include "chat_host/mode_faults.hpp"
#include "chat_host/openai_routes.hpp"

namespace tolvane::standins::chat_host {

namespace {

// A card with room for the host's models and no image server holding any.
std::shared_ptr<GpuCard> own_card(const Clock& clock) {
    GpuCardOptions options;
    options.models_loaded = false;
    options.clock = &clock;
    return std::make_shared<GpuCard>(std::move(options));
}

}  // namespace

// The initialisers depend on the members' declaration order: the options come first as the rest
// read them, and the card comes before the models that join it.
ChatHost::ChatHost(ChatHostOptions options)
    : m_options(std::move(options)),
      m_card(m_options.card ? m_options.card : own_card(*m_options.clock)),
      m_models(std::make_shared<ChatModels>(dialect_of(m_options.mode), m_options.installed, m_card,
                                            *m_options.clock)),
      m_unloads(std::make_shared<UnloadLog>()),
      m_misuses(std::make_shared<MisuseLog>()) {}

Result<std::unique_ptr<ChatHost>> ChatHost::start(ChatHostOptions options) {
    std::unique_ptr<ChatHost> host(new ChatHost(std::move(options)));
    RouteTable routes;
    host->mount(routes);
    // The table must be full by now, as it is moved into the server. If starting fails, the host
    // is destroyed with no server of its own, which stop() allows for.
    host->m_own_server = TRY(StandinServer::start(
        std::move(routes), {host->m_options.port, host->m_options.delay_timer}));
    host->serve_on(*host->m_own_server);
    return host;
}

ChatHost::~ChatHost() {
    stop();
    // The card may be shared and outlive this host, so its share is taken back to zero once its
    // own server has been stopped.
    m_models->drop_all();
}

void ChatHost::mount(RouteTable& routes) const {
    const std::string& prefix = m_options.path_prefix;
    auto add_chat_routes = [&](RouteTable& table, ChatHostMode mode) {
        add_management_routes(table, prefix, mode,
                              {m_models, m_unloads, m_misuses, m_options.clock});
        add_openai_routes(table, prefix, m_models, m_options.api_key, *m_options.clock);
    };
    add_chat_routes(routes, m_options.mode);
    // The redirect targets get a second set of routes in Stock mode, working on the same models
    // and logs, so a client that follows a redirect meets stock behaviour.
    if (m_options.mode == ChatHostMode::Redirect) {
        auto answers = std::make_shared<RouteTable>();
        add_chat_routes(*answers, ChatHostMode::Stock);
        add_redirect_targets(routes, prefix, std::move(answers), m_misuses);
    }
}

void ChatHost::serve_on(StandinServer& server) {
    // Not owned: this is either m_own_server or a server passed in from outside, which must
    // outlive the use of base_url() and server().
    m_server = &server;
    script_mode_faults(server.faults(), m_options.path_prefix, m_options.mode,
                       m_options.redirect_status);
}

std::string ChatHost::base_url() const {
    return m_server->url(m_options.path_prefix);
}

std::string ChatHost::openai_base_url() const {
    return base_url() + "/v1";
}

void ChatHost::stop() {
    if (m_own_server) m_own_server->stop();
}

}  // namespace tolvane::standins::chat_host
