#pragma once
// The progress socket of one render: connects to the instance's websocket
// and starts a reader task that turns every message it understands into a
// ProgressEvent on a bounded channel (progress_channel.hpp). The socket only
// speeds following up: when it cannot be opened the render polls /history.
// A wss:// address is opened over TLS, the server's certificate verified
// against the system's trust store and its names checked against the host
// (infra/tls/client_trust.hpp); a ws:// address over plain TCP.
//
// Errors of open_progress_socket: "ComfyUI progress socket did not complete
// its handshake within {N}s" when connecting, the TLS handshake and the
// websocket handshake together take longer than the limit; "ComfyUI progress
// socket refused the connection: {reason}" for a refused or failed handshake
// and for an address this client cannot open, with the reason "the server's
// certificate did not verify: {why}" ("self-signed certificate", "hostname
// mismatch") when the TLS check refused the server.
//
// The reader: it reads until the server closes the socket or a read fails
// (nothing is logged), and stops at its next send once the receiver is gone.
// Dropping the receiver also cuts the connection, so a reader waiting on a
// server that went quiet ends at once instead of holding a thread of the
// pool for good. Text messages, close reasons, and binary, ping and pong
// payloads that are valid UTF-8 are parsed; empty or invalid ones and
// messages of kinds not understood are skipped.
//
// Threads: open from any thread (it blocks up to the handshake limit); the
// reader runs on `executor`, which must outlive the socket.

#include <chrono>
#include <string_view>

#include "comfy_client/progress_channel.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "infra/task.hpp"
#include "infra/tls/client_trust.hpp"

namespace tolvane::imagegen::comfy {

struct SocketLimits {
    // Connecting, a wss:// address's TLS handshake and the websocket handshake together.
    std::chrono::milliseconds handshake{std::chrono::seconds(5)};
};

struct ProgressSocket {
    ProgressReceiver events;
    // Ends once the reader has stopped.
    Task<void> reader;
};

// `socket_url` as progress_socket_url builds it: "ws://host[:port]/…/ws?clientId=…"
// or "wss://…". `trust` adds a test's own certificate authority to a wss://
// check; production leaves it empty.
TextResult<ProgressSocket> open_progress_socket(std::string_view socket_url, Executor& executor,
                                                SocketLimits limits = {},
                                                const tls::ClientTrust& trust = {});

}  // namespace tolvane::imagegen::comfy
