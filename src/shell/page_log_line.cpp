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

}  // namespace

std::optional<PageLogLine> read_page_log_line(std::string_view message) {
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
