#pragma once
// Levelled log events with one target per concern. Lines go to standard output
// as "[2025-01-01T10:00:00.123Z] [INFO] [project] message key=value"; see
// log_setup.hpp for the filter, colour and per-target files. Safe to call from
// any thread, before or after set-up (before set-up, INFO and above print).

#include <fmt/format.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvane::log {

enum class Level { Trace, Debug, Info, Warn, Error };

// A structured field, rendered after the message as key=value.
struct Field {
    std::string_view key;
    std::string value;
};

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

template <class... Args>
void emit(Level level, std::string_view target, fmt::format_string<Args...> format,
          Args&&... args) {
    if (!enabled(level, target)) return;
    write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Trace, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    emit(Level::Error, target, format, std::forward<Args>(args)...);
}

}  // namespace tolvane::log
