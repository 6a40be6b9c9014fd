#pragma once
// Levelled log events with one target per concern. Console lines read
// "[2025-01-01T10:00:00.123Z] [INFO] [project] message key=value"; see
// log_setup.hpp for the filter, colour and per-target files.
//
// Errors: logging never fails and never throws; an output that cannot be
// written loses the line. Threads: every function here is safe from any
// thread, before or after set-up (before set-up, INFO and above go to standard
// output). A disabled level costs one atomic read, and the message is not
// formatted.

#include <fmt/format.h>

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::log {

enum class Level { Trace, Debug, Info, Warn, Error };

// A structured field, rendered after the message as key=value. Text is taken
// as is (no quotes); integers in decimal; booleans as true/false; floating
// point with exactly one decimal place (0.26 -> "0.3").
struct Field {
    Field(std::string_view field_key, std::string field_value)
        : key(field_key), value(std::move(field_value)) {}
    Field(std::string_view field_key, std::string_view field_value)
        : key(field_key), value(field_value) {}
    Field(std::string_view field_key, const char* field_value)
        : key(field_key), value(field_value) {}
    Field(std::string_view field_key, bool field_value)
        : key(field_key), value(field_value ? "true" : "false") {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
        Field(std::string_view field_key, T field_value)
        : key(field_key), value(fmt::format("{}", field_value)) {}
    template <std::floating_point T>
    Field(std::string_view field_key, T field_value)
        : key(field_key), value(fmt::format("{:.1f}", field_value)) {}

    std::string_view key;
    std::string value;
};

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});
// The same for fields gathered at run time (a line whose optional fields are
// left out when absent).
void write_fields(Level level, std::string_view target, std::string_view message,
                  std::span<const Field> fields);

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
