#pragma once
// The document tree: a project folder seen as files and folders, read afresh
// on every call (no table stores it), and the operations that change it.
// A rename moves the TipTap sidecars and the metadata, handle and reference
// rows of the documents it moves; a deletion removes them and announces the
// removed documents to the steps registered in project/hooks.hpp.
//
// Threads: synchronous, on the caller's thread; nothing is locked or kept open.
// Errors: build_file_tree returns AppError; the changing operations return the
// command's error text (the path guard's refusals pass through unchanged).
// A project id that names no existing project (no project.json) is refused
// with "Not found: Project '{id}' not found" and its kind by the changing
// operations.

#include <optional>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "project/tree_node.hpp"

namespace tolvane::project::files {

// The command get_tree. Every visible entry (names beginning with "." are
// left out with their contents) in walk order, flat, parents before children.
// A link that cannot be followed (dangling, a loop) is a "file" entry with the
// link's own modification time. WalkDirError when the folder cannot be
// walked, IoError when an entry's metadata cannot be read.
Result<std::vector<TreeNode>> build_file_tree(std::string_view project_id);

// The path create_tree_node makes: the name in the parent folder, or at the
// top of the project without one.
std::string new_node_path(std::optional<std::string_view> parent_path, std::string_view name);

// Creates a folder (with missing parents; an existing one is fine) when
// node_type is "folder", else an empty file, never replacing an existing one
// ("Failed to create file: File exists (os error 17)"). A "file" also gets a
// file_metadata row with its chapter name, best effort.
KindedResult<TreeNode> create_tree_node(std::string_view project_id,
                                        std::optional<std::string_view> parent_path,
                                        std::string_view name, std::string_view node_type,
                                        const Clock& clock = system_clock());

// Renames an entry within its folder, never onto an existing name. The
// sidecars of the moved documents (a folder's included) follow to the names of
// their new paths; a sidecar that cannot follow is reported on stderr only.
KindedResult<TreeNode> update_tree_node(std::string_view project_id, std::string_view old_path,
                                        std::string_view new_name,
                                        const Clock& clock = system_clock());

// Deletes a file or a folder with its contents (an entry that goes meanwhile
// is no failure), then the sidecars of every regular file it held, then runs
// the steps registered for removed documents (project/hooks.hpp: their
// paragraph audio) before their rows go. A symbolic link is removed itself,
// never what it points to and never through it, also one that leads out of
// the project, into .studio or nowhere. Refuses what the guard refuses as
// .studio (paths::names_studio), an entry that a link on the way puts in
// .studio, and the project folder itself; a path where nothing is names it
// as the caller gave it ("Path does not exist: \"d/x.md\"").
KindedResult<void> delete_tree_node(std::string_view project_id, std::string_view node_path);

}  // namespace tolvane::project::files
