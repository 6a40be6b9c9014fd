#pragma once
// The one MCP session of the process: the handshake, then every tool call
// answered on a thread of its own, so any number run at the same time (the
// bridge sets the limits), a thread that answered one taking the next, and
// every other request answered at once on the
// reading thread, so a ping never waits behind a long call. Answers are
// written whole, one line each, as they finish. The sidecar only answers; it
// never sends a request or notification of its own.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "infra/request_threads.hpp"
#include "programs/tolvane-mcp/sidecar.hpp"
#include "programs/tolvane-mcp/uds_client.hpp"

namespace tolvane::mcp {

// The next input line without its line feed; nullopt at the end of input.
using LineSource = std::function<std::optional<std::string>()>;
// Writes one line (the sink adds the line feed); false when the output is broken.
using LineSink = std::function<bool(std::string_view line)>;

struct SessionOptions {
    // How long answers of running requests are still written after input ends.
    std::chrono::milliseconds drain_limit{5'000};
};

enum class DrainOutcome { Complete, TimedOut };

class McpSession {
public:
    // The source is read from the thread that calls handshake and serve; the
    // sink is called from any thread, one call at a time.
    McpSession(const Sidecar& sidecar, LineSource source, LineSink sink,
               SessionOptions options = {});
    ~McpSession();
    McpSession(const McpSession&) = delete;
    McpSession& operator=(const McpSession&) = delete;

    // Answers pings until the initialize request, records the client's
    // params and answers with the negotiated version. The host's name and
    // version when it declared them. Before it, every other request is
    // answered -32600 (initialize first), an initialize whose params cannot
    // be read -32602 and a line that is no message with its JSON-RPC error,
    // and reading goes on. Fails on a notification or a response, which
    // cannot be answered, the end of input, or an answer that cannot be written.
    std::expected<std::optional<ClientInfo>, std::string> handshake();

    // Serves until input ends or an answer cannot be written, then drains. A
    // line that is no JSON is answered -32700, one that is no JSON-RPC
    // message -32600 and a request whose params cannot be read -32602, and
    // reading goes on. TimedOut when some answer was still
    // outstanding at the drain limit; it is never written.
    DrainOutcome serve();

private:
    struct Shared;
    void dispatch_request(nlohmann::json id, std::string method, nlohmann::json params);
    void handle_notification(const std::string& method, const nlohmann::json& params);

    const Sidecar& m_sidecar;
    LineSource m_source;
    SessionOptions m_options;
    std::shared_ptr<Shared> m_shared;
    // Last, so that it goes first: a call still running is waited for before
    // the rest of the session goes.
    RequestThreads m_calls;
};

}  // namespace tolvane::mcp
