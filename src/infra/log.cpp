#include "infra/log.hpp"

#include <cstdio>
#include <mutex>

namespace tolvane::log {

// Until the logging set-up is installed: INFO and above to standard output.
bool enabled(Level level, std::string_view) { return level >= Level::Info; }

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
    static std::mutex mutex;
    static constexpr std::string_view names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
    std::string line = fmt::format("[{}] [{}] {}", names[static_cast<int>(level)], target, message);
    for (const auto& field : fields) line += fmt::format(" {}={}", field.key, field.value);
    std::lock_guard lock(mutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace tolvane::log
