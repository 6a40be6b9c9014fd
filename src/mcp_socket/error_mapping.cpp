/*
 * Turns store failures into the errors an agent sees, choosing by kind and cause and passing text
 * on only for file, input and otherwise unclassified failures. AppErrors and rejections enter
 * through separate mappers that share one database rule, so a missing row or a busy database
 * answers alike on both paths. The shot and asset variants put their own not-found answer,
 * carrying the requested id, in front of the AppError mapper. Nothing here keeps state; each
 * answer depends on the arguments alone.
 */
#include "mcp_socket/error_mapping.hpp"

#include <optional>

#include <fmt/format.h>
#include <unicode/unistr.h>

#include "infra/unicode_space.hpp"
#include "project/file_contents.hpp"

namespace tolvane::mcp_socket {
namespace {

BridgeError not_found() {
    return BridgeError::not_found("not_found", NOT_FOUND_MESSAGE);
}

BridgeError busy() {
    return BridgeError::conflict("busy", BUSY_MESSAGE);
}

// A missing row and a busy database are the agent's to act on; any other
// database failure is the generic one.
BridgeError database_error(DatabaseCause cause) {
    // Every cause is listed and there is no default, so a compiler that checks enum switches can
    // point out a newly added one.
    switch (cause) {
        case DatabaseCause::NoRows:
            return not_found();
        case DatabaseCause::Busy:
            return busy();
        case DatabaseCause::NotInProject:
        case DatabaseCause::NoDatabase:
        case DatabaseCause::Full:
        case DatabaseCause::Other:
            break;
    }
    return BridgeError::generic_failure();
}

}  // namespace

std::string sentence_case(std::string_view text) {
    const std::string_view trimmed = trim_unicode_space(text);
    if (trimmed.empty()) return {};
    std::size_t first_length = 1;
    // Steps over UTF-8 continuation bytes (10xxxxxx) so that a whole character is upper-cased: "é"
    // is two bytes, which makes first_length 2. The size check ends the loop when the text is a
    // single character.
    while (first_length < trimmed.size() &&
           (static_cast<unsigned char>(trimmed[first_length]) & 0xC0) == 0x80) {
        ++first_length;
    }
    icu::UnicodeString first = icu::UnicodeString::fromUTF8(
        icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(first_length)));
    // Built as a new string because the upper-case form can be longer than the original: "ß"
    // becomes "SS".
    std::string out;
    first.toUpper().toUTF8String(out);
    out.append(trimmed.substr(first_length));
    const char last = out.back();
    if (last != '.' && last != '!' && last != '?') out.push_back('.');
    return out;
}

BridgeError bridge_error_from_app_error(const AppError& error) {
    switch (error.kind()) {
        case AppErrorKind::IoError: {
            // The system's own message is preferred; the error's text stands in when no system
            // error is attached. Its closing full stop comes from sentence_case, which is why the
            // advice after it starts with a space.
            const std::string os_text =
                error.io_error() ? error.io_error()->message() : error.text();
            return BridgeError::with_status(
                500, "io_error",
                "A file operation inside the Tolvane Studio project failed: " +
                    sentence_case(os_text) +
                    " Check that the path exists and is not open in another tool, then try again.");
        }
        case AppErrorKind::NotFound:
            return not_found();
        case AppErrorKind::InvalidInput:
            return BridgeError::bad_request(
                "invalid_input",
                "Tolvane Studio rejected the request: " + sentence_case(error.text()));
        case AppErrorKind::DatabaseError:
            return database_error(error.database_cause());
        case AppErrorKind::SerializationError:
        case AppErrorKind::WalkDirError:
        case AppErrorKind::InternalError:
            break;
    }
    return BridgeError::generic_failure();
}

BridgeError bridge_error_from_rejection(const Rejection& rejection) {
    // Checked ahead of cause and kind, since the later branches would lose the encoding the agent
    // is told about.
    if (auto encoding = project::files::not_utf8_encoding(rejection)) {
        return BridgeError::with_status(
                   422, "not_utf8",
                   fmt::format("The file is not UTF-8 text: it looks like {}. Ask the user to "
                               "save it as UTF-8 in the program that made it, then try again.",
                               *encoding))
            .with_data({{"encoding", *encoding}});
    }
    const DatabaseCause cause = rejection.database_cause;
    // Has to precede the kind check below, which would turn a Database rejection with cause NoRows
    // into the generic failure instead of a 404.
    if (cause == DatabaseCause::NoRows || cause == DatabaseCause::Busy)
        return database_error(cause);
    if (rejection.kind == ErrorKind::Database || rejection.kind == ErrorKind::Internal) {
        return BridgeError::generic_failure();
    }
    std::string text = sentence_case(rejection.message);
    if (text.empty()) return BridgeError::generic_failure();
    return BridgeError::with_status(500, "studio_error", std::move(text));
}

BridgeError bridge_error_from_display(const AppError& error) {
    return bridge_error_from_rejection(display_rejection(error));
}

bool is_not_found_error(const AppError& error) {
    // The cause outranks the kind: NoDatabase answers false even for an error of kind NotFound,
    // while NotInProject answers true whatever the kind.
    switch (error.database_cause()) {
        case DatabaseCause::NoRows:
        case DatabaseCause::NotInProject:
            return true;
        case DatabaseCause::NoDatabase:
            return false;
        case DatabaseCause::Busy:
        case DatabaseCause::Full:
        case DatabaseCause::Other:
            break;
    }
    return error.kind() == AppErrorKind::NotFound;
}

namespace {

BridgeError bridge_error_for_row(const AppError& error, std::string_view message,
                                 std::string_view key, std::string_view id) {
    // Kept ahead of the next check: is_not_found_error is false for a missing database, and the
    // general mapper would still answer 404 if the error's kind were NotFound.
    if (error.database_cause() == DatabaseCause::NoDatabase) return BridgeError::generic_failure();
    // A row of another project passes this check and gets the 404 with its id; as a DatabaseError
    // in the general mapper it would be the generic failure.
    if (!is_not_found_error(error)) return bridge_error_from_app_error(error);
    return BridgeError::not_found("not_found", message)
        .with_data({{std::string(key), std::string(id)}});
}

}  // namespace

BridgeError bridge_error_for_shot(const AppError& error, std::string_view shot_id) {
    return bridge_error_for_row(error,
                                "No shot with that id exists in this Tolvane Studio project. Call "
                                "list_shots to see the project's shots and their ids.",
                                "shot_id", shot_id);
}

BridgeError bridge_error_for_asset(const AppError& error, std::string_view asset_id) {
    return bridge_error_for_row(error,
                                "No asset with that id exists in this Tolvane Studio project. Call "
                                "list_assets to see the project's assets and their ids.",
                                "asset_id", asset_id);
}

}  // namespace tolvane::mcp_socket
