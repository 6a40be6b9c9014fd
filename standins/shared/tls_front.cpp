/*
 * Puts TLS in front of a plain loopback port. The accept loop wraps each new socket in a pipe,
 * which completes the handshake, dials the backend and then runs two independent copy loops, one
 * per direction. Pending handlers hold shared pointers to their pipe, and a set in the shared
 * state holds the pipes too, so that stopping can reach them. Sockets and the set are handled on
 * the single io thread, so they need no lock; stopping posts its work there and then joins.
 */
#include "shared/tls_front.hpp"

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <set>

#include "infra/io_error.hpp"

namespace tolvane::standins {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {
class Pipe;
}  // namespace

// The io context is declared before the acceptor and the pipes because their sockets are built on
// it, and members are destroyed in reverse order.
struct TlsFront::State {
    asio::io_context io;
    ssl::context tls{ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    tcp::endpoint backend;
    unsigned short port = 0;
    // The open connections, so stop() can cut them; touched on the io thread only.
    std::set<std::shared_ptr<Pipe>> pipes;
};

namespace {

using State = TlsFront::State;

// One client connection and its connection to the backend. Everything runs on
// the front's one thread, so the TLS stream never has two reads or two writes
// at once.
class Pipe : public std::enable_shared_from_this<Pipe> {
public:
    Pipe(State& state, tcp::socket client)
        : m_state(state), m_client(std::move(client), state.tls), m_backend(state.io) {}

    void start() {
        m_client.async_handshake(
            ssl::stream_base::server, [self = shared_from_this()](error_code error) {
                if (error) return self->end();
                self->m_backend.async_connect(self->m_state.backend, [self](error_code connected) {
                    if (connected) return self->end();
                    self->client_to_backend();
                    self->backend_to_client();
                });
            });
    }

    // Both copy loops can arrive here. Closing the sockets makes the operations still waiting
    // finish with an error, and their handlers call this again, which the flag turns into a no-op.
    // Erasing drops the set's reference, while handlers still to run keep the pipe alive.
    void end() {
        if (m_ended) return;
        m_ended = true;
        error_code ignored;
        m_client.lowest_layer().close(ignored);
        m_backend.close(ignored);
        m_state.pipes.erase(shared_from_this());
    }

private:
    // The next read starts after the whole write has finished, so the buffer is never overwritten
    // while it is being sent, and a slow backend holds the client back. A read of 500 bytes
    // forwards exactly those 500, not the full 16384.
    void client_to_backend() {
        m_client.async_read_some(
            asio::buffer(m_upstream), [self = shared_from_this()](error_code error, std::size_t n) {
                if (error) return self->end();
                asio::async_write(self->m_backend, asio::buffer(self->m_upstream, n),
                                  [self](error_code written, std::size_t) {
                                      if (written) return self->end();
                                      self->client_to_backend();
                                  });
            });
    }

    void backend_to_client() {
        m_backend.async_read_some(asio::buffer(m_downstream), [self = shared_from_this()](
                                                                  error_code error, std::size_t n) {
            if (error) return self->end();
            asio::async_write(self->m_client, asio::buffer(self->m_downstream, n),
                              [self](error_code written, std::size_t) {
                                  if (written) return self->end();
                                  self->backend_to_client();
                              });
        });
    }

    // A plain reference, since the state's set owns the pipes and a shared pointer back would form
    // a cycle.
    State& m_state;
    ssl::stream<tcp::socket> m_client;
    tcp::socket m_backend;
    std::array<char, 16384> m_upstream{};
    std::array<char, 16384> m_downstream{};
    bool m_ended = false;
};

// Keeps one accept pending by calling itself after each connection; an error ends the chain. The
// pipe enters the set before it starts, so a stop during its handshake finds it.
void accept_next(const std::shared_ptr<State>& state) {
    state->acceptor.async_accept([state](error_code error, tcp::socket socket) {
        if (error) return;  // the listener closed
        auto pipe = std::make_shared<Pipe>(*state, std::move(socket));
        state->pipes.insert(pipe);
        pipe->start();
        accept_next(state);
    });
}

}  // namespace

// Each step runs if none before it failed, so the first error is the one returned.
Result<std::unique_ptr<TlsFront>> TlsFront::start(const TlsIdentity& identity,
                                                  unsigned short backend_port) {
    auto state = std::make_shared<State>();
    state->backend = {asio::ip::address_v4::loopback(), backend_port};
    error_code error;
    state->tls.use_certificate_chain_file(identity.certificate_chain.string(), error);
    if (!error)
        state->tls.use_private_key_file(identity.private_key.string(), ssl::context::pem, error);
    // Port 0 lets the system pick a free port, which is read back once the bind has succeeded.
    const tcp::endpoint endpoint{asio::ip::address_v4::loopback(), 0};
    if (!error) state->acceptor.open(endpoint.protocol(), error);
    if (!error) state->acceptor.bind(endpoint, error);
    if (!error) state->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    state->port = state->acceptor.local_endpoint().port();
    // Must come before the thread starts: run() returns at once when the io context has no work.
    accept_next(state);
    return std::unique_ptr<TlsFront>(new TlsFront(std::move(state)));
}

// The lambda copies the member, not the moved-from parameter; this relies on m_state being
// declared before m_thread.
TlsFront::TlsFront(std::shared_ptr<State> state)
    : m_state(std::move(state)), m_thread([state = m_state] { state->io.run(); }) {}

TlsFront::~TlsFront() {
    stop();
}

unsigned short TlsFront::port() const {
    return m_state->port;
}

// After the first join the thread is no longer joinable, so later calls return here. The join
// waits for run() to return, which happens once no work is left.
void TlsFront::stop() {
    if (!m_thread.joinable()) return;
    asio::post(m_state->io, [state = m_state] {
        error_code ignored;
        state->acceptor.close(ignored);
        // end() leaves the set; a copy keeps the loop's own iterator valid.
        for (const auto& pipe : std::set(state->pipes)) pipe->end();
    });
    m_thread.join();
}

}  // namespace tolvane::standins
