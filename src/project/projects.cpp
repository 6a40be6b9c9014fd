#include "project/projects.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "infra/atomic_write.hpp"
#include "infra/json/codec.hpp"
#include "infra/keyed_locks.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/remove_tree.hpp"
#include "infra/text_file.hpp"
#include "infra/time_format.hpp"
#include "infra/utf8.hpp"
#include "infra/uuid.hpp"
#include "project/data_folder.hpp"
#include "project/existing_project.hpp"
#include "project/file_tree.hpp"
#include "project/folder_sweep.hpp"
#include "project/hooks.hpp"
#include "project/interrupted_creates.hpp"
#include "project/metadata_templates.hpp"
#include "project/project_db.hpp"
#include "project/stale_temporaries.hpp"

namespace tolvane::project {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "project";

AppError project_not_found(std::string_view project_id) {
    return AppError::not_found(fmt::format("Project '{}' not found", project_id));
}

bool can_examine(const fs::path& path) {
    std::error_code error;
    (void)fs::status(path, error);
    return !error;
}

void log_error(std::string_view message, const AppError& error) {
    log::write(log::Level::Error, LOG_TARGET, message, {{"error", error.debug()}});
}

// One lock per project for the whole process. Only this process writes
// project.json: the sidecar's agents go through the bridge, which runs here.
KeyedLocks::Held lock_project_json(std::string_view project_id) {
    static KeyedLocks locks;
    return locks.lock(std::string(project_id));
}

// Only a database file known to be missing is made: one that cannot be
// examined may be there.
bool lacks_database(std::string_view project_id) {
    std::error_code error;
    return fs::symlink_status(paths::project_db_path(project_id), error).type() ==
           fs::file_type::not_found;
}

constexpr std::string_view REMOVAL_ASIDE_PREFIX = ".removing-";

// Beside the projects folder, on its file system, where no listing of projects looks.
fs::path removal_aside_path() {
    return paths::projects_dir().parent_path() /
           fmt::format("{}{}", REMOVAL_ASIDE_PREFIX, uuid_v4());
}

}  // namespace

Result<Project> read_project_metadata(std::string_view project_id) {
    TRY(existing_project_dir(project_id));
    const std::string text = TRY(read_text_file(paths::project_json_path(project_id)));
    return TRY(json::from_text<Project>(text));
}

Result<void> save_project_metadata(const Project& project) {
    if (!paths::is_valid_project_id(project.id))
        return std::unexpected(project_not_found(project.id));
    const fs::path path = paths::project_json_path(project.id);
    const fs::path studio = path.parent_path();
    // Only .studio itself is made: a project whose folder is gone stays gone.
    std::error_code error;
    fs::create_directory(studio, error);
    if (error == std::errc::no_such_file_or_directory) {
        return std::unexpected(project_not_found(project.id));
    }
    if (error) {
        const IoError io = IoError::from_error_code(error);
        log::write(log::Level::Error, LOG_TARGET,
                   "save_project_metadata: failed to create .studio directory",
                   {{"path", studio.string()}, {"error", io.debug()}});
        return std::unexpected(io);
    }
    const std::string text = json::to_pretty_text(project);
    if (auto written = write_file_atomically(path, text); !written) {
        const IoError* io = written.error().io_error();
        log::write(log::Level::Error, LOG_TARGET, "save_project_metadata: failed to write metadata",
                   {{"path", path.string()},
                    {"error", io ? io->debug() : written.error().debug()},
                    {"kind", io ? std::string(io_error_kind_name(io->kind())) : std::string()}});
        return written;
    }
    return {};
}

Result<Project> change_project_metadata(std::string_view project_id,
                                        const std::function<void(Project&)>& change) {
    const auto held = lock_project_json(project_id);
    Project project = TRY(read_project_metadata(project_id));
    change(project);
    TRY(save_project_metadata(project));
    return project;
}

KindedResult<Project> create_project(std::string_view name, std::string_view user_id,
                                     const Clock& clock) {
    log::write(log::Level::Info, LOG_TARGET, "create_project",
               {{"name", std::string(name)}, {"user_id", std::string(user_id)}});
    if (auto base = paths::ensure_base_dirs(); !base) {
        log_error("create_project: ensure_base_dirs failed", base.error());
        return std::unexpected(unusable_data_folder(base.error()));
    }
    const std::string now = rfc3339_utc(clock.now());
    Project project{uuid_v4(), std::string(user_id), std::string(name), now, now};

    const fs::path studio = paths::project_studio_dir(project.id);
    std::error_code error;
    fs::create_directories(studio, error);
    if (error) {
        const IoError io = IoError::from_error_code(error);
        log::write(log::Level::Error, LOG_TARGET, "create_project: failed to create directory",
                   {{"path", studio.string()}, {"error", io.debug()}});
        return std::unexpected(fmt::format("Failed to create project directory: {}", io.message()));
    }
    // The mark goes first and the record last: a folder becomes a project,
    // listed and opened, only once its database holds the templates. What a
    // create that stopped short left is no project, and the start-up sweep
    // removes it by its mark.
    const fs::path mark = create_mark_path(project.id);
    if (auto marked = write_file_atomically(mark, "", IfExists::Refuse); !marked) {
        log_error("create_project: failed to mark the create", marked.error());
        return std::unexpected(display_rejection(marked.error()));
    }
    {
        auto db = create_project_db(project.id);
        if (!db) {
            log_error("create_project: init database failed", db.error());
            return std::unexpected(display_rejection(db.error()));
        }
        if (auto seeded = seed_default_templates(*db, project.id); !seeded) {
            log_error("create_project: seed templates failed", seeded.error());
            return std::unexpected(display_rejection(seeded.error()));
        }
    }
    if (auto saved = save_project_metadata(project); !saved) {
        log_error("create_project: save metadata failed", saved.error());
        return std::unexpected(display_rejection(saved.error()));
    }
    // The project is whole; a mark left beside it would make a later loss of
    // its record pass for a create that stopped.
    if (!fs::remove(mark, error)) {
        log::write(log::Level::Warn, LOG_TARGET,
                   "create_project: failed to remove the create's mark",
                   {{"path", mark.string()}, {"error", IoError::from_error_code(error).debug()}});
    }
    log::write(log::Level::Info, LOG_TARGET, "project created", {{"project_id", project.id}});
    return project;
}

KindedResult<std::vector<Project>> list_projects() {
    if (auto base = paths::ensure_base_dirs(); !base)
        return std::unexpected(unusable_data_folder(base.error()));
    const fs::path folder = paths::projects_dir();
    std::vector<Project> projects;
    if (!can_examine(folder)) return projects;

    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return std::unexpected(fmt::format("Failed to read projects directory: {}",
                                           IoError::from_error_code(error).message()));
    }
    for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) break;
        std::error_code type_error;
        if (!fs::is_directory(entries->path(), type_error)) continue;
        const std::string name = entries->path().filename().string();
        // A name that is not UTF-8 names no project.
        if (auto project = read_project_metadata(utf8::is_valid(name) ? name : std::string())) {
            projects.push_back(std::move(*project));
        }
    }
    if (error) {
        return std::unexpected(fmt::format("Failed to read directory entry: {}",
                                           IoError::from_error_code(error).message()));
    }
    std::stable_sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
        return a.updated_at > b.updated_at;
    });
    return projects;
}

Result<Project> get_project(std::string_view project_id) {
    Project project = TRY(read_project_metadata(project_id));
    if (lacks_database(project_id)) {
        // Under the lock a delete takes, so that no database is made in a folder moved aside.
        const auto held = lock_project_json(project_id);
        log::write(log::Level::Info, LOG_TARGET,
                   "get_project: making the database a create left unmade",
                   {{"project_id", project.id}});
        if (auto made = init_project_db(project_id); !made) {
            log_error("get_project: init database failed", made.error());
            return std::unexpected(made.error());
        }
    }
    return project;
}

Result<ProjectWithTree> get_project_with_tree(std::string_view project_id) {
    Project project = TRY(get_project(project_id));
    // This is the project's opening: the leftovers of saves a crash interrupted go now.
    sweep_stale_temporaries(project_id, system_clock());
    std::vector<TreeNode> tree = TRY(files::build_file_tree(project_id));
    return ProjectWithTree{std::move(project.id),         std::move(project.user_id),
                           std::move(project.name),       std::move(project.created_at),
                           std::move(project.updated_at), std::move(tree)};
}

Result<Project> update_project(std::string_view project_id, const std::optional<std::string>& name,
                               const Clock& clock) {
    return change_project_metadata(project_id, [&](Project& project) {
        if (name) project.name = *name;
        project.updated_at = rfc3339_utc(clock.now());
    });
}

TextResult<void> delete_project(std::string_view project_id) {
    // An id that could not name a project is the caller's mistake, refused as
    // the opening refuses it; a well-formed id without a project is gone already.
    if (!paths::is_valid_project_id(project_id))
        return std::unexpected(project_not_found(project_id).display());
    // A folder that is not a project is no more this command's to remove than a missing one.
    auto found = existing_project_dir(project_id);
    if (!found) return {};
    const fs::path folder = std::move(*found);
    announce_documents_removed({.project_id = project_id, .scope = RemovalScope::WholeProject});
    // A bump waiting for the lock then finds no project instead of writing
    // project.json back into a folder half removed.
    const auto held = lock_project_json(project_id);
    // The folder moves aside before it goes, so what else runs now (a window
    // reading the database again, whose opening makes its write-ahead files
    // anew) finds no project rather than writing into the tree being removed.
    const fs::path aside = removal_aside_path();
    std::error_code error;
    fs::rename(folder, aside, error);
    if (!error) error = remove_tree(aside);
    if (error) {
        // What the removal left stays the project, so the user sees it and can try again.
        std::error_code ignored;
        fs::rename(aside, folder, ignored);
        return std::unexpected(
            fmt::format("Failed to delete project: {}", IoError::from_error_code(error).message()));
    }
    return {};
}

std::size_t sweep_interrupted_removals() {
    return remove_entries_where(
        paths::projects_dir().parent_path(),
        [](const fs::directory_entry& entry) {
            std::error_code type_error;
            return entry.path().filename().string().starts_with(REMOVAL_ASIDE_PREFIX) &&
                   entry.is_directory(type_error) && !entry.is_symlink(type_error);
        },
        "an interrupted project delete");
}

}  // namespace tolvane::project
