#pragma once
// AppError: the one error type of the store operations and the command bodies.
// Seven kinds, each with one payload. It reaches the interface either as its
// display text (prefix + detail) or, through app_error_to_ipc, as the fixed
// user sentence of its kind after the full text has been logged.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "infra/io_error.hpp"
#include "infra/json_error.hpp"
#include "infra/rejection.hpp"
#include "infra/sqlite_error.hpp"
#include "infra/walk_error.hpp"

namespace tolvane {

enum class AppErrorKind {
    IoError,
    NotFound,
    SerializationError,
    InvalidInput,
    WalkDirError,
    DatabaseError,
    InternalError,
};

class AppError {
public:
    // Lower errors convert implicitly so that TRY can propagate them as they are.
    AppError(IoError error) : m_kind(AppErrorKind::IoError), m_payload(std::move(error)) {}
    AppError(JsonError error)
        : m_kind(AppErrorKind::SerializationError), m_payload(std::move(error)) {}
    AppError(WalkError error) : m_kind(AppErrorKind::WalkDirError), m_payload(std::move(error)) {}
    // Keeps SQLite's message as it read when the failure was converted, and
    // whether its result code says the database was busy.
    AppError(const SqliteError& error);

    static AppError not_found(std::string text) {
        return {AppErrorKind::NotFound, std::move(text)};
    }
    static AppError invalid_input(std::string text) {
        return {AppErrorKind::InvalidInput, std::move(text)};
    }
    // SQLite's message as it read when the failure was converted.
    static AppError database(std::string text) {
        return {AppErrorKind::DatabaseError, std::move(text)};
    }
    // A read or change that had to find a row and found none; SQLite's own
    // words for it unless the store says more.
    static AppError no_rows(std::string text = "Query returned no rows") {
        return {AppErrorKind::DatabaseError, std::move(text), DatabaseCause::NoRows};
    }
    // A shot, item, asset or version the caller named that the project (or
    // the asset) does not hold.
    static AppError not_in_project(std::string text) {
        return {AppErrorKind::DatabaseError, std::move(text), DatabaseCause::NotInProject};
    }
    // The project's folder or database is not there.
    static AppError no_project_database(std::string text) {
        return {AppErrorKind::NotFound, std::move(text), DatabaseCause::NoDatabase};
    }
    static AppError internal(std::string text) {
        return {AppErrorKind::InternalError, std::move(text)};
    }
    static AppError io_from_errno() { return IoError::from_errno(); }

    AppErrorKind kind() const { return m_kind; }

    // The same error where the work lacked something this machine does not
    // have or could not reach, which the answer names (the kind
    // "unavailable", with {"what"}); `what` is a fixed name such as
    // "pdf_renderer". The texts are unchanged.
    AppError lacking(std::string_view what) &&;
    // The same error, answered with the kind and record of the failure that
    // caused it when that is a refusal or an unavailable work, or named as a
    // full disk's when a full disk caused that (the texts are unchanged); any
    // other cause leaves it as it is.
    AppError caused_by(const Rejection& cause) &&;
    // The same error, named as one a full disk caused (its answer carries
    // Rejection::FULL_DISK_RECORD beside its own kind), for a failure whose
    // cause only a program's words tell. The texts are unchanged.
    AppError on_full_disk() &&;
    // Whether a full disk caused it: a file system or a database with no
    // room, or an error named so (on_full_disk).
    bool full_disk() const;
    // Other for every kind but DatabaseError and a missing project database.
    DatabaseCause database_cause() const { return m_database_cause; }

    // "Not found: Project 'x' not found" and the like.
    std::string display() const;
    // The display text without its kind's prefix: "Project 'x' not found".
    std::string message() const;
    // An I/O error's own words ("No such file or directory (os error 2)"), as
    // the file steps' texts quote them; any other error's display text.
    std::string io_text() const;
    // Kind name and payload's debug form, for log fields: NotFound("...").
    std::string debug() const;
    // The fixed sentence the interface shows for the kind; InvalidInput shows its text.
    std::string user_message() const;

    // The payload text of the text-carrying kinds (empty for the others).
    const std::string& text() const;
    const IoError* io_error() const { return std::get_if<IoError>(&m_payload); }
    const JsonError* json_error() const { return std::get_if<JsonError>(&m_payload); }
    const WalkError* walk_error() const { return std::get_if<WalkError>(&m_payload); }

private:
    friend Rejection display_rejection(const AppError& error);

    AppError(AppErrorKind kind, std::string text, DatabaseCause cause = DatabaseCause::Other)
        : m_kind(kind), m_payload(std::move(text)), m_database_cause(cause) {}

    AppErrorKind m_kind;
    std::variant<std::string, IoError, JsonError, WalkError> m_payload;
    // The kind (refused or unavailable) and record the answer carries in
    // place of the error's own kind.
    struct Cause {
        ErrorKind kind;
        std::string record;
    };
    std::optional<Cause> m_cause;
    bool m_named_full_disk = false;
    DatabaseCause m_database_cause = DatabaseCause::Other;
};

// The error as the display road answers it: its display text, its kind
// (refused, with the record, when a refusal caused it; unavailable, naming
// what it lacked, when the work lacked something), the record of a full disk
// when one caused it, and its database cause.
Rejection display_rejection(const AppError& error);

std::string_view app_error_kind_name(AppErrorKind kind);
std::string_view app_error_prefix(AppErrorKind kind);
// The kind a rejection carries to the page for an AppError of this kind.
ErrorKind error_kind_of(AppErrorKind kind);

// The sentence road: logs the display text at ERROR (target
// "studio_lib::infra::error") and returns the user sentence, which is what the
// interface receives as the command's error string.
std::string app_error_to_ipc(AppError error);

}  // namespace tolvane
