#pragma once
// Rejection: how a failed interface call answers the page: the text it shows
// or logs, unchanged, and, when the failure has one, its kind. The page and
// the tool bridge decide by the kind; the text stays what the failure wrote.
//
// Never fails; any thread.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The kinds a failure can carry to the page, one for each kind of AppError.
enum class ErrorKind {
    Io,
    NotFound,
    Serialization,
    InvalidInput,
    WalkDir,
    Database,
    Internal,
};

inline constexpr std::array ALL_ERROR_KINDS = {
    ErrorKind::Io,      ErrorKind::NotFound, ErrorKind::Serialization, ErrorKind::InvalidInput,
    ErrorKind::WalkDir, ErrorKind::Database, ErrorKind::Internal,
};

// The kind's name on the wire: "io", "not_found", "serialization",
// "invalid_input", "walk_dir", "database", "internal".
std::string_view error_kind_name(ErrorKind kind);

struct Rejection {
    // A text of its own carries no kind.
    Rejection(std::string text) : message(std::move(text)) {}
    Rejection(const char* text) : message(text) {}
    Rejection(std::string text, ErrorKind of_kind) : message(std::move(text)), kind(of_kind) {}

    bool operator==(const Rejection&) const = default;

    std::string message;
    std::optional<ErrorKind> kind;
};

}  // namespace tolvane
