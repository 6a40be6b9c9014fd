#include "mcp_socket/error_mapping.hpp"

#include <unicode/unistr.h>

#include <array>

#include "infra/ascii.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::mcp_socket {
namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    const std::string lowered = ascii_lower(text);
    for (std::string_view needle : needles) {
        if (lowered.find(needle) != std::string::npos) return true;
    }
    return false;
}

BridgeError not_found() {
    return BridgeError::not_found("not_found", NOT_FOUND_MESSAGE);
}

BridgeError busy() {
    return BridgeError::conflict("busy", BUSY_MESSAGE);
}

// A missing row and a busy database are the agent's to act on; any other
// database failure is the generic one.
BridgeError database_error(DatabaseCause cause) {
    switch (cause) {
        case DatabaseCause::NoRows:
            return not_found();
        case DatabaseCause::Busy:
            return busy();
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
    while (first_length < trimmed.size() &&
           (static_cast<unsigned char>(trimmed[first_length]) & 0xC0) == 0x80) {
        ++first_length;
    }
    icu::UnicodeString first = icu::UnicodeString::fromUTF8(
        icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(first_length)));
    std::string out;
    first.toUpper().toUTF8String(out);
    out.append(trimmed.substr(first_length));
    const char last = out.back();
    if (last != '.' && last != '!' && last != '?') out.push_back('.');
    return out;
}

bool is_no_rows_message(std::string_view text) {
    return contains_any(text, {"queryreturnednorows", "no rows", "query returned no rows"});
}

bool is_busy_message(std::string_view text) {
    return contains_any(text, {"database is locked", "table is locked", "databasebusy"});
}

BridgeError bridge_error_from_app_error(const AppError& error) {
    switch (error.kind()) {
        case AppErrorKind::IoError: {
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

namespace {

// A missing row or a busy database by the text; then a detail the agent never
// reads as the generic failure, and any other text as it reads.
BridgeError studio_error_unless_detailed(std::string_view trimmed, bool detailed) {
    if (is_no_rows_message(trimmed)) return not_found();
    if (is_busy_message(trimmed)) return busy();
    if (detailed) return BridgeError::generic_failure();
    return BridgeError::with_status(500, "studio_error", sentence_case(trimmed));
}

}  // namespace

BridgeError bridge_error_from_message(std::string_view text) {
    const std::string_view trimmed = trim_unicode_space(text);
    if (trimmed.empty()) return BridgeError::generic_failure();
    const std::string lowered = ascii_lower(trimmed);
    return studio_error_unless_detailed(
        trimmed, lowered.starts_with("database error") || lowered.starts_with("internal error"));
}

BridgeError bridge_error_from_display(const AppError& error) {
    if (error.kind() == AppErrorKind::DatabaseError) return database_error(error.database_cause());
    const std::string display = error.display();
    return studio_error_unless_detailed(trim_unicode_space(display),
                                        error.kind() == AppErrorKind::InternalError);
}

bool is_project_database_message(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t space = space_length_at(rest, 0, SpaceSet::WhiteSpace);
        if (space == 0) break;
        rest.remove_prefix(space);
    }
    return ascii_lower(rest).starts_with("project database");
}

bool is_not_found_error(const AppError& error) {
    const std::string message = error.message();
    if (is_project_database_message(message)) return false;
    if (error.kind() == AppErrorKind::NotFound) return true;
    if (error.kind() != AppErrorKind::DatabaseError) return false;
    return error.database_cause() == DatabaseCause::NoRows ||
           contains_any(message, {"not found", "not in project", "does not belong"});
}

namespace {

BridgeError bridge_error_for_row(const AppError& error, std::string_view message,
                                 std::string_view key, std::string_view id) {
    const bool database_wide =
        (error.kind() == AppErrorKind::NotFound || error.kind() == AppErrorKind::DatabaseError) &&
        is_project_database_message(error.message());
    if (database_wide) return BridgeError::generic_failure();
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
