#pragma once
// Handles: the short name a document can be mentioned by ("@" + handle). A
// handle is the document's reserved metadata_fields row "__system_handle__"
// (type "string", the handle in value_text); saving one creates the
// document's file_metadata row when missing.
//
// Commands, all on the sentence road (the dispatcher hands an error to
// app_error_to_ipc; an InvalidInput reaches the interface word for word).
// Errors: NotFound from open_project_db, checked before anything else;
// DatabaseError with SQLite's message. What earlier statements of a failed
// save wrote stays.
// Threads: any; each call opens its own connection. The uniqueness test and
// the write are separate statements, so saves rely on running one at a time
// (they are synchronous commands).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/json/options.hpp"
#include "infra/result.hpp"

namespace tolvane::project {

inline constexpr std::string_view SYSTEM_HANDLE_FIELD = "__system_handle__";
inline constexpr std::size_t MAX_HANDLE_LENGTH = 50;

// One handle of the project and the document that holds it.
struct HandleInfo {
    std::string handle;
    std::string file_path;
};
BOOST_DESCRIBE_STRUCT(HandleInfo, (), (handle, file_path))

constexpr auto json_record(std::type_identity<HandleInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// The document's handle, or nullopt when it has none.
Result<std::optional<std::string>> get_file_handle(std::string_view project_id,
                                                   std::string_view file_path);

// Sets the document's handle (kept in the letter case given). InvalidInput:
// "Handle must contain only letters, numbers, hyphens, and underscores" unless
// it is one or more of [a-zA-Z0-9_-] (tested before the length); "Handle must
// be 50 characters or less"; "Handle '{handle}' is already used by another
// file" when another document holds it in any letter case.
Result<void> save_file_handle(std::string_view project_id, std::string_view file_path,
                              std::string_view handle, const Clock& clock = system_clock());

// Removes the document's handle; its file_metadata row stays. None is success.
Result<void> delete_file_handle(std::string_view project_id, std::string_view file_path);

// True when no document but current_file_path holds the handle in any letter
// case. The pattern and the length are not tested here.
Result<bool> validate_handle_unique(std::string_view project_id, std::string_view handle,
                                    std::string_view current_file_path);

// Every handle of the project, by handle in byte order.
Result<std::vector<HandleInfo>> get_all_project_handles(std::string_view project_id);

}  // namespace tolvane::project
