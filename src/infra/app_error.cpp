/*
 * Turns application errors into their several readings: prefixed text for display, a debug form, a
 * mild sentence for the user, and a rejection with kind and record. The text comes from one
 * payload, which may be a string or an I/O, JSON or directory-walk error. A cause and a full-disk
 * mark can be attached alongside, and they alter the rejection but not the text.
 */
#include "infra/app_error.hpp"

#include "infra/log.hpp"

namespace tolvane {

// The payload keeps only the message, so the cause is stored separately; full_disk depends on it.
AppError::AppError(const SqliteError& error)
    : m_kind(AppErrorKind::DatabaseError),
      m_payload(error.message),
      m_database_cause(error.cause()) {}

AppError AppError::lacking(std::string_view what) && {
    return std::move(*this).caused_by(Rejection::unavailable({}, what));
}

AppError AppError::caused_by(const Rejection& cause) && {
    // A cause without a kind equals neither value and is not carried. A Refused cause with a
    // record passes on both, while an Io cause with the full-disk record only sets the mark below.
    // An earlier cause stays when the new one is not carried.
    const bool carried = cause.kind == ErrorKind::Refused || cause.kind == ErrorKind::Unavailable;
    if (carried && cause.record) m_cause = Cause{*cause.kind, *cause.record};
    if (cause.record == Rejection::FULL_DISK_RECORD) m_named_full_disk = true;
    return std::move(*this);
}

AppError AppError::on_full_disk() && {
    m_named_full_disk = true;
    return std::move(*this);
}

bool AppError::full_disk() const {
    // The disk can be known to be full in three ways: an explicit mark, the database's cause, or
    // the I/O error in the payload.
    if (m_named_full_disk || m_database_cause == DatabaseCause::Full) return true;
    const IoError* io = io_error();
    return io && io->full_disk();
}

Rejection display_rejection(const AppError& error) {
    Rejection rejection(error.display(), error_kind_of(error.kind()));
    // A carried cause outranks a full disk. An InvalidInput error caused by a Refused rejection
    // goes out as Refused with that record, though its text still begins "Invalid input: ".
    if (error.m_cause) {
        rejection.kind = error.m_cause->kind;
        rejection.record = error.m_cause->record;
    } else if (error.full_disk()) {
        // Only the record changes here; the kind still follows from the error itself.
        rejection.record = std::string(Rejection::FULL_DISK_RECORD);
    }
    rejection.database_cause = error.database_cause();
    return rejection;
}

std::string_view app_error_kind_name(AppErrorKind kind) {
    // There is no default case, so a compiler that checks switches can point out a new enumerator.
    // The return after the switch serves values outside the enumeration.
    switch (kind) {
        case AppErrorKind::IoError:
            return "IoError";
        case AppErrorKind::NotFound:
            return "NotFound";
        case AppErrorKind::SerializationError:
            return "SerializationError";
        case AppErrorKind::InvalidInput:
            return "InvalidInput";
        case AppErrorKind::WalkDirError:
            return "WalkDirError";
        case AppErrorKind::DatabaseError:
            return "DatabaseError";
        case AppErrorKind::InternalError:
            return "InternalError";
    }
    return "InternalError";
}

// Each prefix ends in a space because display appends the message directly.
std::string_view app_error_prefix(AppErrorKind kind) {
    switch (kind) {
        case AppErrorKind::IoError:
            return "I/O error: ";
        case AppErrorKind::NotFound:
            return "Not found: ";
        case AppErrorKind::SerializationError:
            return "Serialization error: ";
        case AppErrorKind::InvalidInput:
            return "Invalid input: ";
        case AppErrorKind::WalkDirError:
            return "Directory traversal error: ";
        case AppErrorKind::DatabaseError:
            return "Database error: ";
        case AppErrorKind::InternalError:
            return "Internal error: ";
    }
    return "Internal error: ";
}

const std::string& AppError::text() const {
    // Being static, the empty string outlives the call, so a reference to it stays valid when the
    // payload is not text.
    static const std::string empty;
    const auto* text = std::get_if<std::string>(&m_payload);
    return text ? *text : empty;
}

std::string AppError::display() const {
    return std::string(app_error_prefix(m_kind)) + message();
}

std::string AppError::message() const {
    // Asks for the structured payloads first; text() would give an empty string for those. For a
    // NotFound error holding "shot 7", this returns "shot 7" and display "Not found: shot 7".
    if (const auto* io = io_error()) return io->message();
    if (const auto* json = json_error()) return json->display();
    if (const auto* walk = walk_error()) return walk->display();
    return text();
}

std::string AppError::io_text() const {
    // I/O errors appear without the "I/O error: " prefix; other kinds keep theirs.
    if (const auto* io = io_error()) return io->message();
    return display();
}

std::string AppError::debug() const {
    std::string payload;
    if (const auto* io = io_error()) {
        payload = io->debug();
    } else if (const auto* json = json_error()) {
        payload = json->debug();
    } else if (const auto* walk = walk_error()) {
        payload = walk->debug();
    } else {
        payload = debug_quote(text());
    }
    // Wraps the payload's debug form in the kind's name, as in NotFound(...).
    return std::string(app_error_kind_name(m_kind)) + "(" + payload + ")";
}

std::string AppError::user_message() const {
    switch (m_kind) {
        case AppErrorKind::IoError:
            return "A file operation failed. Please try again.";
        case AppErrorKind::NotFound:
            return "The requested item could not be found.";
        case AppErrorKind::SerializationError:
            return "Something went wrong processing your data.";
        case AppErrorKind::InvalidInput:
            // The one kind whose own text reaches the user, so whatever is put into an
            // InvalidInput error must be fit to show. The others get fixed sentences that hide the
            // detail.
            return text();
        case AppErrorKind::WalkDirError:
            return "A file operation failed.";
        case AppErrorKind::DatabaseError:
            return "Something went wrong saving your data. Please try again.";
        case AppErrorKind::InternalError:
            return "An unexpected error occurred. Please try again.";
    }
    return "An unexpected error occurred. Please try again.";
}

ErrorKind error_kind_of(AppErrorKind kind) {
    switch (kind) {
        case AppErrorKind::IoError:
            return ErrorKind::Io;
        case AppErrorKind::NotFound:
            return ErrorKind::NotFound;
        case AppErrorKind::SerializationError:
            return ErrorKind::Serialization;
        case AppErrorKind::InvalidInput:
            return ErrorKind::InvalidInput;
        case AppErrorKind::WalkDirError:
            return ErrorKind::WalkDir;
        case AppErrorKind::DatabaseError:
            return ErrorKind::Database;
        case AppErrorKind::InternalError:
            // Shares the fallback below with values outside the enumeration.
            break;
    }
    return ErrorKind::Internal;
}

std::string app_error_to_ipc(AppError error) {
    const std::string detail = error.display();
    // The detail is logged here because the returned sentence mostly drops it. Passing it as an
    // argument, not as the format, keeps braces in the text literal.
    log::error("studio_lib::infra::error", "{}", detail);
    return error.user_message();
}

}  // namespace tolvane
