#pragma once
// A TLS front for a stand-in, as the proxy that puts a service behind https://
// would be: it listens on 127.0.0.1, completes the TLS handshake with the
// given certificate and pipes each connection, both ways, to the stand-in's
// own plain port, so every route and the progress socket answer over TLS
// unchanged. A connection ends, on both sides at once, when either side ends
// it or the handshake fails.
//
// Errors: IoError when the certificate or key cannot be loaded, or the
// address cannot be bound. Threads: one runs every connection; stop() (also
// run by the destructor) cuts them all and returns once it has ended.

#include <filesystem>
#include <memory>
#include <thread>

#include "infra/result.hpp"

namespace tolvane::standins {

struct TlsIdentity {
    // PEM files: the server's certificate (its chain after it) and its private key.
    std::filesystem::path certificate_chain;
    std::filesystem::path private_key;
};

class TlsFront {
public:
    static Result<std::unique_ptr<TlsFront>> start(const TlsIdentity& identity,
                                                   unsigned short backend_port);

    ~TlsFront();
    TlsFront(const TlsFront&) = delete;
    TlsFront& operator=(const TlsFront&) = delete;

    unsigned short port() const;
    // Idempotent.
    void stop();

    // What the connections share; opaque outside the front.
    struct State;

private:
    explicit TlsFront(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace tolvane::standins
