#pragma once
// Where a library workflow lives: comfy_workflows/<id>/ in the application
// directory. Ids reach this from the interface and from settings files, so an
// id becomes a path only once it has been read as a UUID; anything else is
// refused before it is joined to anything.
//
// Pure (no disk access); any thread.

#include <filesystem>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::imagegen::comfy {

// Built-in templates have no folder; their ids carry this prefix.
inline constexpr std::string_view BUILTIN_ID_PREFIX = "builtin:";

bool is_builtin_id(std::string_view id);

// The id reads as a UUID in one of the standard textual forms: hyphenated
// 8-4-4-4-12, 32 plain hexadecimal digits, the hyphenated form in braces, or
// it prefixed with "urn:uuid:". Hexadecimal letters in either case; any
// version. Nothing else (no white space, no other characters).
bool is_workflow_uuid(std::string_view id);

// comfy_workflows in the application directory.
std::filesystem::path library_root(const std::filesystem::path& app_dir);

// The library root joined with the id exactly as passed (not re-formatted, so
// an upper-case id names an upper-case folder). Error: "'{id}' is not a valid
// workflow id" for an id that is_workflow_uuid refuses.
TextResult<std::filesystem::path> workflow_dir(const std::filesystem::path& app_dir,
                                               std::string_view id);

}  // namespace tolvane::imagegen::comfy
