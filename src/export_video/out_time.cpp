/*
 * Reads the encoded time from a progress line by trimming it, matching the key and parsing the
 * rest as an integer.
 */
#include "export_video/out_time.hpp"

#include <charconv>
#include <cstdint>

namespace tolvane::export_::video {
namespace {

constexpr std::string_view KEY = "out_time_us=";
constexpr std::string_view SPACE = " \t\n\v\f\r";

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(SPACE);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(SPACE) - start + 1);
}

}  // namespace

// "out_time_us=1500000" gives 1.5. A negative value passes through as negative seconds.
std::optional<double> parse_out_time(std::string_view line) {
    line = trimmed(line);
    if (!line.starts_with(KEY)) return std::nullopt;
    std::string_view value = trimmed(line.substr(KEY.size()));
    // from_chars takes a minus sign but no plus sign, so a plus is taken off here.
    if (value.starts_with('+')) {
        value.remove_prefix(1);
        // Without this, "+-5" would lose its plus and be read as -5.
        if (value.starts_with('-')) return std::nullopt;
    }
    std::int64_t micros = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), micros);
    // The end check refuses trailing text such as "12abc"; a number beyond 64 bits sets the error.
    if (error != std::errc{} || end != value.data() + value.size() || value.empty()) {
        return std::nullopt;
    }
    return static_cast<double>(micros) / 1'000'000.0;
}

}  // namespace tolvane::export_::video
