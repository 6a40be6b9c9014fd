#pragma once
// Turns an agent's project-relative path into the path the store is given,
// failing closed: an absolute path, "..", a hidden component, a link that
// leads out of the project, a dangling link on the way, or a part of the path
// that cannot be examined is refused and nothing is written through it.
//
// Threads: any; reads the file system, writes nothing.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mcp_socket/bridge_error.hpp"

namespace tolvane::mcp_socket {

struct ResolvedPath {
    // Plain names joined with "/", links inside the project followed: the
    // text the store, answers, error data and run keys use. Never empty.
    std::string relative;
    // The project folder joined with the path as normalised (links not followed).
    std::filesystem::path absolute;
};

// The project id must have passed resolve_project. Refusals, first that applies:
// 400 path_outside_project (a leading "/" or ".."), 400 invalid_input (a NUL,
// a name or path longer than the file system takes, no name at all), 400
// path_outside_project (through a link), 400 invalid_input (a hidden
// component, or a file where the path needs a folder: the write road's answer).
std::expected<ResolvedPath, BridgeError> resolve_bridge_path(std::string_view project_id,
                                                             std::string_view path);

// resolve_bridge_path for a path that is only looked up, never written
// through: one that runs through a file is resolved as any other, since a
// lookup by it finds nothing, rather than refused.
std::expected<ResolvedPath, BridgeError> resolve_bridge_lookup(std::string_view project_id,
                                                               std::string_view path);

// The path of an entry to remove. When its last name is a symbolic link, the
// link itself is the entry, wherever it leads or whether it leads anywhere:
// `relative` is its folder as resolve_bridge_path gives it plus its own name.
// Any other path as resolve_bridge_path. Refusals as there, but a path through
// a file is 404 file_not_found with {"path": the path, links followed}:
// nothing is there.
std::expected<ResolvedPath, BridgeError> resolve_bridge_entry(std::string_view project_id,
                                                              std::string_view path);

// resolve_bridge_path, then the path must name a regular file: 404
// file_not_found with {"file_path": the path, links followed} when nothing is
// there (a path through a file included, or it cannot be examined),
// special_file_refusal's answer for a pipe, a socket or a device, 400
// invalid_input when it is a folder.
std::expected<ResolvedPath, BridgeError> resolve_bridge_file(std::string_view project_id,
                                                             std::string_view path);

// 404 file_not_found with {key: value}.
BridgeError file_not_found_error(std::string_view key, std::string_view value);

// 400 invalid_input: the path names a folder where a file is needed.
BridgeError folder_not_file_error();

// 400 invalid_input with {"file_path": the path} when a named pipe, a socket
// or a device stands at the path, told without opening it (a pipe would hold
// the call until some program wrote into it); none for anything else.
std::optional<BridgeError> special_file_refusal(const ResolvedPath& path);

}  // namespace tolvane::mcp_socket
