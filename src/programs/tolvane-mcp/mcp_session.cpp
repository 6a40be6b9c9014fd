#include "programs/tolvane-mcp/mcp_session.hpp"

#include <condition_variable>
#include <mutex>
#include <set>

#include "infra/exception_text.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "programs/tolvane-mcp/protocol_version.hpp"
#include "programs/tolvane-mcp/request_dispatch.hpp"
#include "programs/tolvane-mcp/rpc_message.hpp"

namespace tolvane::mcp {

namespace {

constexpr std::string_view LOG_TARGET = "mcp";

// The initialize params the session records; unreadable params are answered
// -32602 and the handshake waits for another initialize.
struct ClientInfoParams {
    std::string name;
    std::string version;
};
BOOST_DESCRIBE_STRUCT(ClientInfoParams, (), (name, version))

// The members are named as the initialize request's own keys.
// NOLINTBEGIN(readability-identifier-naming)
struct InitializeParams {
    std::string protocolVersion;
    nlohmann::json capabilities;
    std::optional<ClientInfoParams> clientInfo;
};
// NOLINTEND(readability-identifier-naming)
BOOST_DESCRIBE_STRUCT(InitializeParams, (), (protocolVersion, capabilities, clientInfo))

// A tool call handed to its thread.
struct PendingToolCall {
    nlohmann::json id;
    nlohmann::json params;
    std::string key;  // the id as compact JSON
};

}  // namespace

// What the request tasks share with the reading thread: the sink, the ids
// still running, and whether answers may still be written.
struct McpSession::Shared {
    LineSink sink;
    std::mutex mutex;
    std::condition_variable idle;
    std::multiset<std::string> running;  // ids, as compact JSON
    bool closed = false;
    bool broken = false;

    explicit Shared(LineSink line_sink) : sink(std::move(line_sink)) {}

    // One whole line; nothing once the session ended.
    bool write(const std::string& line) {
        std::lock_guard lock(mutex);
        if (closed || broken) return false;
        if (!sink(line)) broken = true;
        return !broken;
    }

    // A line that is no message (or unreadable params), logged and answered
    // with its error; false when the answer cannot be written.
    bool refuse(const RpcMessage& message) {
        log::error(LOG_TARGET, "Error reading from stream: {}", message.reason);
        return write(rpc_error_line(message.id, refusal_of(message).to_json()));
    }

    // Nothing thrown leaves: a request that throws is logged and not answered.
    void answer(const Sidecar& sidecar, const nlohmann::json& id, std::string_view method,
                const nlohmann::json& params) {
        try {
            auto answered = answer_request(sidecar, method, params);
            write(answered ? rpc_result_line(id, *answered)
                           : rpc_error_line(id, answered.error().to_json()));
        } catch (...) {
            log::error(LOG_TARGET, "request {} failed: {}", json::write_compact(id),
                       exception_text(std::current_exception()));
        }
    }

    void finish(const std::string& id) {
        std::lock_guard lock(mutex);
        running.erase(running.find(id));
        if (running.empty()) idle.notify_all();
    }
};

McpSession::McpSession(const Sidecar& sidecar, LineSource source, LineSink sink,
                       SessionOptions options)
    : m_sidecar(sidecar),
      m_source(std::move(source)),
      m_options(options),
      m_shared(std::make_shared<Shared>(std::move(sink))) {}

McpSession::~McpSession() {
    // A request still running past the drain limit is waited for here (its
    // answer is no longer written), so nothing it uses is destroyed under it.
    // The program does not get here in that case: it exits without waiting.
    std::unique_lock lock(m_shared->mutex);
    m_shared->idle.wait_for(lock, std::chrono::seconds(60),
                            [&] { return m_shared->running.empty(); });
}

std::expected<std::optional<ClientInfo>, std::string> McpSession::handshake() {
    while (true) {
        std::optional<std::string> line = m_source();
        if (!line) return std::unexpected("connection closed: initialize request");
        RpcMessage message = read_rpc_message(*line);
        if (message.kind == RpcMessage::Kind::Skipped) continue;
        // A host that asks too early, or asks badly, learns why and may try again.
        if (is_refused(message)) {
            if (!m_shared->refuse(message)) {
                return std::unexpected("could not write the answer to a line that is no message");
            }
            continue;
        }
        if (message.kind != RpcMessage::Kind::Request) {
            return std::unexpected("expected initialize request, got " +
                                   (message.method.empty() ? message.reason : message.method));
        }
        if (message.method == "ping") {
            if (!m_shared->write(rpc_result_line(message.id, "{}"))) {
                return std::unexpected("could not write the answer to ping");
            }
            continue;
        }
        if (message.method != "initialize") {
            log::warn(LOG_TARGET, "{} came before initialize", message.method);
            const McpError early{INVALID_REQUEST,
                                 "tolvane-mcp has not been initialized yet: send the initialize "
                                 "request first, then " +
                                     message.method + ".",
                                 nullptr};
            if (!m_shared->write(rpc_error_line(message.id, early.to_json()))) {
                return std::unexpected("could not write the answer to " + message.method);
            }
            continue;
        }
        auto params = json::from_value<InitializeParams>(message.params);
        if (!params) {
            message.kind = RpcMessage::Kind::BadParams;
            message.reason = params.error().message;
            if (!m_shared->refuse(message)) {
                return std::unexpected("could not write the answer to initialize");
            }
            continue;
        }
        nlohmann::json answer =
            m_sidecar.server_description(negotiate_protocol_version(params->protocolVersion));
        if (!m_shared->write(rpc_result_line(message.id, json::write_compact(answer)))) {
            return std::unexpected("could not write the answer to initialize");
        }
        if (!params->clientInfo) return std::optional<ClientInfo>();
        return std::optional<ClientInfo>(ClientInfo{std::move(params->clientInfo->name),
                                                    std::move(params->clientInfo->version)});
    }
}

DrainOutcome McpSession::serve() {
    while (true) {
        std::optional<std::string> line = m_source();
        if (!line) break;
        RpcMessage message = read_rpc_message(*line);
        if (is_refused(message)) {
            // One bad line costs only its own answer; the host's next line is read.
            m_shared->refuse(message);
        } else if (message.kind == RpcMessage::Kind::Request) {
            dispatch_request(std::move(message.id), std::move(message.method),
                             std::move(message.params));
        } else if (message.kind == RpcMessage::Kind::Notification) {
            handle_notification(message.method, message.params);
        }
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->broken) break;
    }
    log::info(LOG_TARGET, "input stream terminated");
    std::unique_lock lock(m_shared->mutex);
    bool drained = m_shared->idle.wait_for(lock, m_options.drain_limit,
                                           [&] { return m_shared->running.empty(); });
    m_shared->closed = true;
    if (!drained) log::warn(LOG_TARGET, "timed out draining in-flight responses");
    log::info(LOG_TARGET, "serve finished");
    return drained ? DrainOutcome::Complete : DrainOutcome::TimedOut;
}

void McpSession::dispatch_request(nlohmann::json id, std::string method, nlohmann::json params) {
    // Only a tool call goes to the bridge; everything else is answered from
    // memory at once.
    if (method != "tools/call") return m_shared->answer(m_sidecar, id, method, params);

    std::string key = json::write_compact(id);
    auto call = std::make_shared<const PendingToolCall>(
        PendingToolCall{std::move(id), std::move(params), std::move(key)});
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->running.insert(call->key);
    }
    // Out of threads, the call is answered on the reading thread instead.
    m_calls.post([shared = m_shared, &sidecar = m_sidecar, call] {
        shared->answer(sidecar, call->id, "tools/call", call->params);
        shared->finish(call->key);
    });
}

void McpSession::handle_notification(const std::string& method, const nlohmann::json& params) {
    if (method == "notifications/initialized") {
        log::info(LOG_TARGET, "client initialized");
    } else if (method == "notifications/cancelled" && params.is_object() &&
               params.contains("requestId")) {
        // Accepted and logged; the call still runs to its end and is answered.
        std::string key = json::write_compact(params["requestId"]);
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->running.contains(key)) {
            log::info(LOG_TARGET, "cancellation requested for a running request: {}", key);
        }
    }
}

}  // namespace tolvane::mcp
