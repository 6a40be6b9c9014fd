/*
 * Builds the stores, the card and the job engine, hands shared ownership of them to the route
 * functions, and then starts one server over the finished route table. The order in start()
 * matters: the engine takes references to the stores, the table must be complete before the server
 * takes it, and the TLS front needs the server's port. A failed step returns its error, and the
 * half-built object is cleaned up by its destructor through the same stop() that ends a normal
 * run.
 */
#include "comfyui/comfy_standin.hpp"

#include "comfyui/file_routes.hpp"
#include "comfyui/node_routes.hpp"
#include "comfyui/queue_routes.hpp"
#include "comfyui/system_routes.hpp"
#include "comfyui/userdata_routes.hpp"
#include "infra/uuid.hpp"

namespace tolvane::standins::comfyui {

namespace {

// GET /ws?clientId=<id>: the progress socket of that client (a fresh id when
// none is given), greeted with the queue's status and the id it was given.
void add_socket_route(RouteTable& routes, const std::string& prefix,
                      std::shared_ptr<ClientSockets> sockets, std::shared_ptr<JobEngine> jobs) {
    routes.add_websocket(prefix + "/ws", [sockets, jobs](const StandinRequest& request,
                                                         std::shared_ptr<WebSocketPeer> peer) {
        std::string client_id = request.query_value("clientId").value_or("");
        // A missing clientId and an empty one are treated alike.
        if (client_id.empty()) client_id = uuid_v4();
        // Sent before attach, so the greeting comes ahead of the engine's messages to this client,
        // and because attach takes the peer by move.
        peer->send_text(json::to_text(SocketMessage{
            "status", json::to_value(StatusData{{{jobs->queue_remaining()}}, client_id})}));
        sockets->attach(client_id, std::move(peer));
    });
}

}  // namespace

Result<std::unique_ptr<ComfyStandin>> ComfyStandin::start(ComfyStandinOptions options) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<ComfyStandin> standin(new ComfyStandin());
    standin->m_prefix = options.path_prefix;
    // A shared card wins, and options.card is then ignored.
    standin->m_card = options.shared_card ? std::move(options.shared_card)
                                          : std::make_shared<GpuCard>(std::move(options.card));
    standin->m_files = std::make_shared<FileStore>();
    standin->m_user_data = std::make_shared<UserDataStore>();
    standin->m_sockets = std::make_shared<ClientSockets>();
    // Takes the folders without moving them, because the node routes below still need them.
    standin->m_catalogue = std::make_shared<const NodeCatalogue>(options.model_folders);
    // The engine gets references, not ownership: the stores, the card and the clock must outlive
    // it.
    standin->m_jobs = std::make_shared<JobEngine>(
        JobEngineParts{*standin->m_files, *standin->m_sockets, *standin->m_card, *options.clock},
        std::move(options.default_script));

    const std::string& prefix = standin->m_prefix;
    RouteTable routes;
    add_system_routes(routes, prefix, standin->m_card);
    add_queue_routes(routes, prefix, standin->m_jobs, standin->m_catalogue);
    add_file_routes(routes, prefix, standin->m_files);
    add_node_routes(routes, prefix, standin->m_catalogue, std::move(options.model_folders));
    add_userdata_routes(routes, prefix, standin->m_user_data);
    add_socket_route(routes, prefix, standin->m_sockets, standin->m_jobs);
    // Runs after the built-in routes are added and before the table is moved into the server.
    if (options.more_routes) options.more_routes(routes);
    standin->m_server = TRY(
        StandinServer::start(std::move(routes), {options.port, std::move(options.delay_timer)}));
    if (options.tls)
        standin->m_front = TRY(TlsFront::start(*options.tls, standin->m_server->port()));
    return standin;
}

ComfyStandin::~ComfyStandin() {
    stop();
}

std::string ComfyStandin::base_url() const {
    return m_server->url(m_prefix);
}

std::optional<std::string> ComfyStandin::secure_base_url() const {
    // No front exists unless a TLS identity was given.
    if (!m_front) return std::nullopt;
    return "https://127.0.0.1:" + std::to_string(m_front->port()) + m_prefix;
}

void ComfyStandin::stop() {
    // Each part is tested because a failed start() can leave some of them null when the destructor
    // calls this.
    if (m_server) m_server->stop();
    if (m_front) m_front->stop();
    if (m_jobs) m_jobs->stop();
}

}  // namespace tolvane::standins::comfyui
