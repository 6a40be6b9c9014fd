#pragma once
// Rejection: how a failed interface call answers the page: the text it shows
// or logs, unchanged, and, when the failure has one, its kind. The page and
// the tool bridge decide by the kind; the text stays what the failure wrote.
// A refusal also carries its record, so that the caller learns the cause from
// the answer itself, work that lacks a program, a service or an update names
// what it lacks, a failure a full disk caused says so, as does a read that
// found no file (with no kind), and a database failure carries its cause.
// Work whose failure
// must reach the page with its kind answers a Rejection all the way up
// (KindedResult).
//
// Never fails; any thread.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "infra/database_cause.hpp"
#include "infra/sqlite_error.hpp"

namespace tolvane {

class AppError;

// The kinds a failure can carry to the page: one for each kind of AppError,
// the refusal of work that the GPU could not take (with its record), and
// work that needs something this machine does not have or cannot reach: a
// program, a service, an update built for its platform (with what it lacks).
enum class ErrorKind {
    Io,
    NotFound,
    Serialization,
    InvalidInput,
    WalkDir,
    Database,
    Internal,
    Refused,
    Unavailable,
};

inline constexpr std::array ALL_ERROR_KINDS = {
    ErrorKind::Io,           ErrorKind::NotFound, ErrorKind::Serialization,
    ErrorKind::InvalidInput, ErrorKind::WalkDir,  ErrorKind::Database,
    ErrorKind::Internal,     ErrorKind::Refused,  ErrorKind::Unavailable,
};

// The kind's name on the wire: "io", "not_found", "serialization",
// "invalid_input", "walk_dir", "database", "internal", "refused",
// "unavailable".
std::string_view error_kind_name(ErrorKind kind);

struct Rejection {
    // A text of its own carries no kind.
    Rejection(std::string text) : message(std::move(text)) {}
    Rejection(const char* text) : message(text) {}
    Rejection(std::string text, ErrorKind of_kind) : message(std::move(text)), kind(of_kind) {}

    // SQLite's own words for a failure, with no kind (the page reads them as
    // a text of its own) and the cause its result code gives; with
    // FULL_DISK_RECORD when that code says the database or disk is full.
    static Rejection sqlite_words(const SqliteError& error);

    // A refusal: its sentence and its record as JSON text.
    static Rejection refused(std::string text, std::string record_json) {
        Rejection made(std::move(text), ErrorKind::Refused);
        made.record = std::move(record_json);
        return made;
    }

    // A failure the operating system reported as `cause`, in its own text
    // (no kind); with FULL_DISK_RECORD when the cause is a full disk or quota
    // (ENOSPC, EDQUOT), which is told by the error number, never by the text.
    static Rejection os_failure(std::string text, const std::error_code& cause);
    // A step the operating system refused with `cause`: `lead`, then the
    // system's words ("{strerror} (os error {n})"), as os_failure answers them.
    static Rejection refused_by_os(std::string_view lead, const std::error_code& cause);

    // A failure that `cause` describes, in a text of its own (no kind); with
    // FULL_DISK_RECORD when a full disk caused it (AppError::full_disk).
    static Rejection app_failure(std::string text, const AppError& cause);

    // Work that needs something this machine does not have or cannot reach:
    // its sentence and the record {"what": `what`}, `what` a fixed name such
    // as "audio_player".
    static Rejection unavailable(std::string text, std::string_view what);

    // The record of a failure a full disk caused, beside its own kind.
    static constexpr std::string_view FULL_DISK_RECORD = R"({"cause":"disk_full"})";
    // The record of a read that found no file there, on a text of its own.
    static constexpr std::string_view NO_SUCH_FILE_RECORD = R"({"cause":"no_such_file"})";

    bool operator==(const Rejection&) const = default;

    std::string message;
    std::optional<ErrorKind> kind;
    // A refusal's or an unavailable work's record as JSON text,
    // FULL_DISK_RECORD or NO_SUCH_FILE_RECORD; none for every other failure.
    std::optional<std::string> record;
    // What a database failure was, for the tool bridge; the page is never sent it.
    DatabaseCause database_cause = DatabaseCause::Other;
};

// A fallible step whose failure keeps its kind (and a refusal its record) on
// the way to the command that answers it. A plain text converts to it.
template <class T>
using KindedResult = std::expected<T, Rejection>;

}  // namespace tolvane
