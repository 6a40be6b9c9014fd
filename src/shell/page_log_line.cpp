#include "shell/page_log_line.hpp"

#include <nlohmann/json.hpp>

namespace tolvane::shell {
namespace {

std::optional<log::Level> level_named(const std::string& name) {
    if (name == "error") return log::Level::Error;
    if (name == "warn") return log::Level::Warn;
    if (name == "info") return log::Level::Info;
    return std::nullopt;
}

// Whether the message's first key may be "log" or "text" (or is escaped),
// which the first key of every log line is: any other message is left
// unparsed, however large.
bool starts_like_log_line(std::string_view message) {
    constexpr std::string_view SPACE = " \t\n\r";
    const std::size_t open = message.find_first_not_of(SPACE);
    if (open == std::string_view::npos || message[open] != '{') return false;
    const std::size_t key = message.find_first_not_of(SPACE, open + 1);
    if (key == std::string_view::npos) return false;
    if (message[key] != '"') return false;
    // An escaped quote ends the key early here, and the backslash before it says so.
    const std::string_view first = message.substr(key + 1, message.find('"', key + 1) - key - 1);
    return first == "log" || first == "text" || first.find('\\') != std::string_view::npos;
}

}  // namespace

std::optional<PageLogLine> read_page_log_line(std::string_view message) {
    if (!starts_like_log_line(message)) return std::nullopt;
    const nlohmann::json value = nlohmann::json::parse(message, nullptr, false);
    if (!value.is_object() || value.size() != 2 || !value.contains("log") ||
        !value.contains("text") || !value["log"].is_string() || !value["text"].is_string()) {
        return std::nullopt;
    }
    auto level = level_named(value["log"].get<std::string>());
    if (!level) return std::nullopt;
    return PageLogLine{*level, value["text"].get<std::string>()};
}

}  // namespace tolvane::shell
