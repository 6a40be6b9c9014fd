/*
 * Turns the text of /proc/meminfo into two byte counts. The reader fetches the whole text and the
 * parser scans it from the top once per key, so the order of lines does not matter. A figure that
 * cannot be found or read becomes 0 rather than an error.
 */
#include "memory/system_memory.hpp"

#include <charconv>
#include <limits>
#include <optional>

#include "infra/text_file.hpp"

namespace tolvane::memory {
namespace {

// The kB figure of the line "<key>:   <number> kB", as bytes.
std::optional<std::uint64_t> figure_of(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The colon must follow the key directly, so a longer name that merely starts with the key
        // is passed over. The size test comes first because it makes the index valid.
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') {
            continue;
        }
        line.remove_prefix(key.size() + 1);
        // from_chars skips no white space itself, so the padding has to go first.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::uint64_t kib = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (error != std::errc{} || rest == line.data()) return std::nullopt;
        constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
        // Tested before multiplying, since the product would wrap: 16384 kB gives 16777216 bytes,
        // while 2^54 kB would be 2^64 bytes and gives the maximum.
        return kib > MAX / 1024 ? MAX : kib * 1024;
    }
    return std::nullopt;
}

}  // namespace

SystemMemory parse_meminfo(std::string_view text) {
    SystemMemory memory;
    memory.total_bytes = figure_of(text, "MemTotal").value_or(0);
    auto available = figure_of(text, "MemAvailable");
    if (!available) available = figure_of(text, "MemFree");
    memory.available_bytes = available.value_or(0);
    return memory;
}

SystemMemory read_system_memory() {
    auto text = read_text_file("/proc/meminfo");
    if (!text) return {};
    return parse_meminfo(*text);
}

}  // namespace tolvane::memory
