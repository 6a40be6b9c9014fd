#pragma once
// One line of a provider's streamed answer (server-sent events in the
// OpenAI-compatible form) read for its token: a data line holding a JSON
// object whose choices[0].delta.content is the text, "data: [DONE]" at the
// end, or an object with an "error" member. Every other line (blank, a
// comment, "event:", a data line that is not JSON, an empty token) carries
// nothing.
//
// Errors: none; pure. Threads: any.

#include <string>
#include <string_view>
#include <variant>

namespace tolvane::chat {

struct SseNothing {
    friend bool operator==(const SseNothing&, const SseNothing&) = default;
};
struct SseDone {
    friend bool operator==(const SseDone&, const SseDone&) = default;
};
struct SseError {
    std::string message;
    friend bool operator==(const SseError&, const SseError&) = default;
};
struct SseToken {
    std::string text;
    friend bool operator==(const SseToken&, const SseToken&) = default;
};

using SseLine = std::variant<SseNothing, SseDone, SseError, SseToken>;

SseLine parse_sse_line(std::string_view line);

}  // namespace tolvane::chat
