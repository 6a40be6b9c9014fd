/*
 * Turns failures from SQLite, the operating system and AppError into a Rejection, and adds a
 * record where the cause calls for one. Each full-disk test looks at the typed cause, so the
 * wording of the text has no effect on it. Of the factories here only the one for unavailable work
 * sets a kind.
 */
#include "infra/rejection.hpp"

#include <nlohmann/json.hpp>

#include "infra/app_error.hpp"
#include "infra/io_error.hpp"

namespace tolvane {

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::Io:
            return "io";
        case ErrorKind::NotFound:
            return "not_found";
        case ErrorKind::Serialization:
            return "serialization";
        case ErrorKind::InvalidInput:
            return "invalid_input";
        case ErrorKind::WalkDir:
            return "walk_dir";
        case ErrorKind::Database:
            return "database";
        case ErrorKind::Internal:
            return "internal";
        case ErrorKind::Refused:
            return "refused";
        case ErrorKind::Unavailable:
            return "unavailable";
    }
    // Reached only by a value that is no enumerator. Without a default label the compiler can
    // still warn when a new kind lacks its case.
    return "internal";
}

Rejection Rejection::sqlite_words(const SqliteError& error) {
    Rejection made(error.message);
    made.database_cause = error.cause();
    if (made.database_cause == DatabaseCause::Full) made.record = std::string(FULL_DISK_RECORD);
    return made;
}

Rejection Rejection::os_failure(std::string text, const std::error_code& cause) {
    Rejection made(std::move(text));
    if (IoError::from_error_code(cause).full_disk()) {
        made.record = std::string(FULL_DISK_RECORD);
    }
    return made;
}

Rejection Rejection::refused_by_os(std::string_view lead, const std::error_code& cause) {
    // The cause goes along with the finished sentence because os_failure needs the code to detect
    // a full disk.
    return os_failure(std::string(lead) + IoError::from_error_code(cause).message(), cause);
}

Rejection Rejection::app_failure(std::string text, const AppError& cause) {
    Rejection made(std::move(text));
    if (cause.full_disk()) made.record = std::string(FULL_DISK_RECORD);
    return made;
}

Rejection Rejection::unavailable(std::string text, std::string_view what) {
    Rejection made(std::move(text), ErrorKind::Unavailable);
    // Built as JSON so that quotes in `what` are escaped; audio_player gives
    // {"what":"audio_player"}.
    made.record = nlohmann::json{{"what", what}}.dump();
    return made;
}

}  // namespace tolvane
