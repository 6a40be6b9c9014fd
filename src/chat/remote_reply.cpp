/*
 * Sends the conversation to a provider's chat endpoint and collects the streamed answer. The HTTP
 * client drives two callbacks that share one Stream: one cuts chunks into lines and passes tokens
 * on as events, the other runs at intervals and watches for a stop and for silence. Either can
 * abort the exchange after noting the reason in `end`. When the client returns, remote_reply looks
 * at that reason first, then at the transport error and the HTTP status, and settles on a reply or
 * an error text.
 */
#include "chat/remote_reply.hpp"

#include <nlohmann/json.hpp>

#include "chat/sse_line.hpp"
#include "infra/overloaded.hpp"
#include "infra/unicode_space.hpp"
#include "model_providers/endpoint_client.hpp"

namespace tolvane::chat {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view NEVER_RESPONDED =
    "The model endpoint accepted the connection but never responded.";
constexpr std::string_view STALLED = "The model endpoint stalled (no tokens received).";
// Enough of an error answer's body for its sentence, which shows at most 300 characters.
constexpr std::size_t ERROR_BODY_KEPT = 4096;

std::string completions_url(std::string_view base_url) {
    while (base_url.ends_with('/')) base_url.remove_suffix(1);
    return std::string(base_url) + "/chat/completions";
}

std::string request_body(const RemoteReplyRequest& request) {
    nlohmann::json messages = nlohmann::json::array();
    const std::optional<std::string>& context = request.input.context;
    // A context that is present but empty is sent as it is; the default stands in only for an
    // absent one.
    messages.push_back(
        {{"role", "system"}, {"content", context ? *context : std::string(DEFAULT_SYSTEM_PROMPT)}});
    if (!request.prompt.has_context) {
        for (const ChatMessagePayload& turn : request.input.history) {
            messages.push_back({{"role", turn.role}, {"content", turn.content}});
        }
    }
    messages.push_back({{"role", "user"}, {"content", request.prompt.text}});
    const nlohmann::json body = {
        {"model", request.provider.model}, {"messages", messages}, {"stream", true}};
    // With `replace`, invalid UTF-8 in a message becomes the replacement character; the library's
    // default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What one streamed exchange gathered, and why it ended when it ended early.
struct Stream {
    // Open means that neither callback ended the exchange: the body ran out or the transport
    // failed.
    enum class End { Open, Done, StreamError, Stopped, Silent };

    std::string reply;
    std::string line_buffer;
    std::string error_body;
    int status = 0;
    // Set once the response head is known, by a chunk or by a tick; it separates an endpoint that
    // stalled from one that never responded.
    bool answered = false;
    End end = End::Open;
    std::string stream_error;
    // Starts with the object, so the time until the first answer counts as silence too.
    Clock::time_point last_heard = Clock::now();
};

bool is_success(int status) {
    return status >= 200 && status <= 299;
}

void take_line(Stream& stream, std::string_view line, const SendEvents& events) {
    std::visit(Overloaded{[](const SseNothing&) {},
                          [&stream](const SseDone&) { stream.end = Stream::End::Done; },
                          [&stream](const SseError& error) {
                              stream.end = Stream::End::StreamError;
                              stream.stream_error = error.message;
                          },
                          [&stream, &events](const SseToken& token) {
                              // Each piece goes both into the reply and out as an event, so the
                              // pieces sent add up to the reply.
                              stream.reply += token.text;
                              events.token(token.text);
                          }},
               parse_sse_line(line));
}

// Every complete line of the buffer, until the stream ends.
void take_lines(Stream& stream, const SendEvents& events) {
    std::size_t start = 0;
    // Stops early once a line ends the stream, so nothing after that line reaches the reply.
    for (std::size_t end = stream.line_buffer.find('\n');
         end != std::string::npos && stream.end == Stream::End::Open;
         end = stream.line_buffer.find('\n', start)) {
        take_line(stream, std::string_view(stream.line_buffer).substr(start, end - start), events);
        start = end + 1;
    }
    // Removes the lines taken; an unfinished one stays until the next chunk completes it.
    stream.line_buffer.erase(0, start);
}

std::string finished_reply(const Stream& stream, bool stopped) {
    // Trimming serves only the test for blankness; a reply with text is returned with its white
    // space.
    if (!trim_unicode_space(stream.reply).empty()) return stream.reply;
    return std::string(stopped ? RESPONSE_STOPPED : NO_MODEL_REPLY);
}

}  // namespace

TextResult<std::string> remote_reply(const RemoteReplyRequest& request) {
    // Clears a stop left from an earlier reply, which would otherwise end this one at its first
    // tick.
    request.stop.store(false);
    const std::string body = request_body(request);
    request.events.thinking();

    http::Request post{.method = http::Method::Post,
                       .url = completions_url(request.provider.base_url),
                       .headers = {{"Content-Type", "application/json"}},
                       .body = body};
    if (auto authorization = TRY(model_providers::authorization_header(request.provider))) {
        post.headers.push_back(std::move(*authorization));
    }

    Stream stream;
    const auto on_chunk = [&stream, &request](const http::Response& head, std::string_view chunk) {
        stream.answered = true;
        stream.status = head.status;
        stream.last_heard = Clock::now();
        if (!is_success(head.status)) {
            // Keeps what still fits: with 4000 bytes stored, a chunk of 200 adds 96, and once 4096
            // are reached it adds none.
            stream.error_body.append(chunk.substr(
                0, std::min(chunk.size(), ERROR_BODY_KEPT - std::min(ERROR_BODY_KEPT,
                                                                     stream.error_body.size()))));
            return http::StreamControl::Continue;
        }
        stream.line_buffer.append(chunk);
        take_lines(stream, request.events);
        // A finished or failed stream is aborted at once instead of waiting for the server to
        // close it.
        return stream.end == Stream::End::Open ? http::StreamControl::Continue
                                               : http::StreamControl::Abort;
    };
    const http::StreamTick tick{
        .interval = request.limits.tick,
        .on_tick = [&stream, &request](const http::Response& head) {
            // A head without a body yet is an answer: silence from here on is a stall.
            if (!stream.answered && head.status != 0) {
                stream.answered = true;
                stream.status = head.status;
                stream.last_heard = Clock::now();
            }
            // The flag is read here and not per chunk, so a stop takes effect at the next tick.
            if (request.stop.load()) {
                stream.end = Stream::End::Stopped;
                return http::StreamControl::Abort;
            }
            // Each chunk resets the time, so the limit bounds the gap between chunks and not the
            // length of the whole reply.
            if (Clock::now() - stream.last_heard >= request.limits.silence) {
                stream.end = Stream::End::Silent;
                return http::StreamControl::Abort;
            }
            return http::StreamControl::Continue;
        }};

    const model_providers::EndpointClient client;
    auto exchanged = client.send_streaming(std::move(post), on_chunk, tick);

    // The noted reason goes first, because after an abort from a callback the client's own result
    // does not tell why it ended.
    switch (stream.end) {
        case Stream::End::StreamError:
            return std::unexpected(stream.stream_error);
        case Stream::End::Silent:
            return std::unexpected(std::string(stream.answered ? STALLED : NEVER_RESPONDED));
        case Stream::End::Stopped:
            // What arrived before the stop stays; a stop before the head leaves nothing.
            if (!stream.answered || is_success(stream.status)) {
                return finished_reply(stream, true);
            }
            // Stopped during an error answer: the status check below reports the endpoint's error.
            break;
        case Stream::End::Done:
            return finished_reply(stream, request.stop.load());
        case Stream::End::Open:
            break;
    }
    // Without a head there is no status to judge, so the transport error is the whole story.
    if (!exchanged && !stream.answered) {
        return std::unexpected(model_providers::describe_request_error(exchanged.error()));
    }
    // A transfer that broke off after the head has only the status kept in `stream`. An error
    // status is reported before a read error.
    const int status = exchanged ? exchanged->status : stream.status;
    if (!is_success(status)) {
        return std::unexpected(model_providers::describe_endpoint_status(
            static_cast<std::uint16_t>(status), stream.error_body));
    }
    if (!exchanged) return std::unexpected("Stream read error: " + exchanged.error().message);
    // The body ended: a last line without its line end still counts.
    if (!stream.line_buffer.empty() && stream.end == Stream::End::Open) {
        // The last line may itself carry an error, hence the check after it.
        take_line(stream, stream.line_buffer, request.events);
        if (stream.end == Stream::End::StreamError) return std::unexpected(stream.stream_error);
    }
    return finished_reply(stream, request.stop.load());
}

}  // namespace tolvane::chat
