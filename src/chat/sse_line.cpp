/*
 * Sorts one line of a provider's stream into token, end, error or nothing. The line is trimmed,
 * its "data:" prefix removed and the payload tested for the end mark, then for an error, then for
 * text. No state is kept between calls, so a caller must pass whole lines.
 */
#include "chat/sse_line.hpp"

#include <nlohmann/json.hpp>

#include "infra/unicode_space.hpp"

namespace tolvane::chat {
namespace {

constexpr std::string_view DATA = "data:";
constexpr std::string_view DONE = "[DONE]";
constexpr std::string_view ERROR_WITHOUT_MESSAGE = "the model endpoint returned an error";

std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

}  // namespace

SseLine parse_sse_line(std::string_view line) {
    const std::string_view trimmed = trim_unicode_space(without_line_end(line));
    if (trimmed.empty() || trimmed.starts_with(':')) return SseNothing{};
    // A bare "data:" has no payload and counts as nothing. The space after the colon is optional,
    // since the payload is trimmed next.
    if (trimmed.size() <= DATA.size() || !trimmed.starts_with(DATA)) return SseNothing{};
    const std::string_view payload = trim_unicode_space(trimmed.substr(DATA.size()));
    // Must precede the parse: the end mark is not valid JSON and would be dropped as nothing.
    if (payload == DONE) return SseDone{};

    const nlohmann::json value =
        nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object()) return SseNothing{};
    // Looked at before `choices`, so an object holding both is reported as an error.
    if (const auto error = value.find("error"); error != value.end()) {
        if (error->is_object()) {
            const auto message = error->find("message");
            if (message != error->end() && message->is_string()) {
                return SseError{message->get<std::string>()};
            }
        }
        return SseError{std::string(ERROR_WITHOUT_MESSAGE)};
    }
    const auto choices = value.find("choices");
    if (choices == value.end() || !choices->is_array() || choices->empty()) return SseNothing{};
    const nlohmann::json& first = choices->front();
    if (!first.is_object()) return SseNothing{};
    const auto delta = first.find("delta");
    if (delta == first.end() || !delta->is_object()) return SseNothing{};
    const auto content = delta->find("content");
    if (content == delta->end() || !content->is_string()) return SseNothing{};
    std::string text = content->get<std::string>();
    if (text.empty()) return SseNothing{};
    return SseToken{std::move(text)};
}

}  // namespace tolvane::chat
