#pragma once
// Projects: a folder under the data directory's projects folder, named by the
// project id, whose .studio/project.json holds the Project record. The file
// operations, and the six project commands of the interface.
//
// Threads: any thread. Every read-modify-write of a project.json, and the
// removal of its project, holds that project's one lock of this process, so
// a rename and an activity bump never write back a record read before the
// other's write. The sidecar reaches projects only through the bridge, which
// runs in this process, so the process's lock covers agents too.
// Errors: AppError, except where a command has messages of its own (creating,
// listing and deleting): those return their text, the display text of an
// AppError ("Not found: Project '{id}' not found") or one of their own. An id
// that is not a single path component is a missing project everywhere, and
// delete_project refuses it as not found.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/result.hpp"
#include "project/project.hpp"
#include "project/tree_node.hpp"

namespace tolvane::project {

// The project record followed by its document tree.
struct ProjectWithTree {
    std::string id;
    std::string user_id;
    std::string name;
    std::string created_at;
    std::string updated_at;
    std::vector<TreeNode> tree;
};
BOOST_DESCRIBE_STRUCT(ProjectWithTree, (), (id, user_id, name, created_at, updated_at, tree))

// The command get_project. NotFound "Project '{id}' not found" when
// project.json cannot be examined; IoError when it cannot be read or is not
// UTF-8; SerializationError with the JSON reader's message when it is not a
// Project.
Result<Project> read_project_metadata(std::string_view project_id);

// Writes project.json of project.id atomically, creating .studio when missing.
// NotFound "Project '{id}' not found" when the project folder does not exist
// (nothing is created); IoError when .studio or the file cannot be written.
// Takes no lock: a change of a stored record goes through change_project_metadata.
Result<void> save_project_metadata(const Project& project);

// Reads project.json, lets `change` edit the record and writes it back, under
// the project's lock; returns the record written. The errors of
// read_project_metadata, then of save_project_metadata.
Result<Project> change_project_metadata(std::string_view project_id,
                                        const std::function<void(Project&)>& change);

// The command get_project, by which the page opens a project (and
// get_project_with_tree, the bridge's opening): the record, once the project
// has its database. A create that stopped after the record left it none; it
// is made now (init_project_db; the default templates come with the first
// listing of them), so that the stores work on the project rather than each
// answering that its database is not there. A database file that is there,
// or that cannot be examined, is left as it is. The errors of
// read_project_metadata, then of init_project_db.
Result<Project> get_project(std::string_view project_id);

// The commands. A failure that an AppError caused answers its display text
// with its kind and database cause (display_rejection); the others answer a
// text of their own. Create and list first make the projects folder: a data
// folder it cannot be made in answers with where that folder is and why
// (unusable_data_folder).

// A new project with a random id, its folder, database, the default metadata
// templates and, last, project.json. A failure after the folder exists leaves
// what was written, which holds no record and so is no project
// (project/interrupted_creates.hpp removes it at a later start).
KindedResult<Project> create_project(std::string_view name, std::string_view user_id,
                                     const Clock& clock = system_clock());
// Every readable project, most recently updated first (stable on equal times).
KindedResult<std::vector<Project>> list_projects();
// The bridge opens a project with it, so it opens it as get_project does, and
// it sweeps the temporaries that interrupted saves left in the project
// (project/stale_temporaries.hpp). The errors of get_project, then of
// build_file_tree.
Result<ProjectWithTree> get_project_with_tree(std::string_view project_id);
// Renames (when a name is given) and sets updated_at to now. The errors of
// read_project_metadata, then of save_project_metadata.
Result<Project> update_project(std::string_view project_id, const std::optional<std::string>& name,
                               const Clock& clock = system_clock());
// Runs the steps registered for a removed project (project/hooks.hpp: the
// narration audio), then removes its folder: moved first to a hidden folder
// beside the projects folder (".removing-{uuid}" in the data folder), so that
// a write meanwhile finds no project, then removed there; an entry that goes
// meanwhile is no failure. A removal that fails moves what is left back. A
// missing project is success and removes nothing, also a folder without
// project.json; an id that is no single path component answers as
// get_project does ("Not found: Project '{id}' not found").
TextResult<void> delete_project(std::string_view project_id);

// Removes what deletes that a crash or a power loss interrupted left aside
// (the ".removing-{uuid}" folders of the data folder) and answers how many
// folders went. Run at start-up, before any command can delete. Best effort:
// a folder that cannot be removed is logged and left for the next start.
std::size_t sweep_interrupted_removals();

}  // namespace tolvane::project
