/*
 * Turns a comma-separated directive text into a default level and a list of target levels, then
 * answers which events pass. Parsing sorts the list by target length, and the lookup depends on
 * that order, since it stops at the first entry that covers the target. The default is consulted
 * only when no entry does.
 */
#include "infra/log_filter.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "infra/ascii.hpp"

namespace tolvane::log {
namespace {

std::optional<LevelFilter> parse_level(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, LevelFilter>, 6> NAMES{{
        {"trace", LevelFilter::Trace},
        {"debug", LevelFilter::Debug},
        {"info", LevelFilter::Info},
        {"warn", LevelFilter::Warn},
        {"error", LevelFilter::Error},
        {"off", LevelFilter::Off},
    }};
    for (const auto& [name, level] : NAMES) {
        // The lengths must match too, so "information" is not taken for "info". Only the input is
        // folded, so the names in the table must stay lower-case.
        if (std::ranges::equal(text, name, [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
            })) {
            return level;
        }
    }
    return std::nullopt;
}

bool valid_target(std::string_view target) {
    return !target.empty() && std::ranges::all_of(target, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':' || c == '-' || c == '.';
    });
}

// "llm" covers "llm" and "llm::loader", not "llm_server".
bool covers(std::string_view directive, std::string_view target) {
    return target.starts_with(directive) &&
           (target.size() == directive.size() || target.substr(directive.size()).starts_with("::"));
}

// Both enums list the levels in the same order, so their numbers compare: under Info (2), Warn (3)
// passes and Debug (1) does not.
bool passes(Level level, LevelFilter filter) {
    return filter != LevelFilter::Off && static_cast<int>(level) >= static_cast<int>(filter);
}

}  // namespace

LogFilter::Parsed LogFilter::parse(std::string_view directives) {
    Parsed parsed;
    LogFilter& filter = parsed.filter;
    while (true) {
        size_t comma = directives.find(',');
        // Without a comma the count is npos, which takes the rest of the text as the last entry.
        std::string_view entry = trim_spaces_and_tabs(directives.substr(0, comma));
        if (!entry.empty()) {
            size_t equals = entry.find('=');
            if (equals == std::string_view::npos) {
                if (auto level = parse_level(entry)) {
                    filter.m_default = *level;
                } else {
                    parsed.invalid_entries.emplace_back(entry);
                }
            } else {
                std::string_view target = trim_spaces_and_tabs(entry.substr(0, equals));
                // The split is at the first "=", so "a=b=info" leaves "b=info" as the level, which
                // does not parse, and the whole entry is reported as invalid.
                auto level = parse_level(trim_spaces_and_tabs(entry.substr(equals + 1)));
                if (level && valid_target(target)) {
                    // A later entry for the same target replaces the earlier one.
                    std::erase_if(filter.m_targets,
                                  [&](const TargetDirective& d) { return d.target == target; });
                    filter.m_targets.push_back({std::string(target), *level});
                } else {
                    parsed.invalid_entries.emplace_back(entry);
                }
            }
        }
        if (comma == std::string_view::npos) break;
        directives.remove_prefix(comma + 1);
    }
    std::ranges::stable_sort(filter.m_targets, [](const auto& a, const auto& b) {
        return a.target.size() > b.target.size();
    });
    return parsed;
}

bool LogFilter::enabled(Level level, std::string_view target) const {
    for (const TargetDirective& directive : m_targets) {
        // The first covering entry settles it even when it refuses. With
        // "info,llm=warn,llm::loader=debug", a debug event of "llm::loader" meets the 11-character
        // entry before "llm" and passes.
        if (covers(directive.target, target)) return passes(level, directive.level);
    }
    return passes(level, m_default);
}

// A smaller number is more verbose, so the minimum is the bound: "info,llm=debug" gives min(2, 1),
// Debug.
LevelFilter LogFilter::most_verbose() const {
    LevelFilter most = m_default;
    for (const TargetDirective& directive : m_targets) most = std::min(most, directive.level);
    return most;
}

}  // namespace tolvane::log
