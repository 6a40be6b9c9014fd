#include "project/file_tree.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "infra/atomic_write.hpp"
#include "infra/paths.hpp"
#include "infra/remove_tree.hpp"
#include "infra/time_format.hpp"
#include "infra/utf8.hpp"
#include "infra/uuid.hpp"
#include "project/chapters.hpp"
#include "project/directory_walk.hpp"
#include "project/document_rows.hpp"
#include "project/error_text.hpp"
#include "project/existing_project.hpp"
#include "project/hooks.hpp"
#include "project/sidecar_path.hpp"

namespace tolvane::project::files {

namespace fs = std::filesystem;

namespace {

// The named components of a caller's relative path: empty and "." ones dropped.
std::vector<std::string_view> named_components(std::string_view relative) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view part = relative.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string join_components(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) joined += '/';
        joined += parts[i];
    }
    return joined;
}

std::string join_relative(std::string_view folder, std::string_view entry) {
    if (folder.empty()) return std::string(entry);
    return fmt::format("{}/{}", folder, entry);
}

TreeNode fresh_node(std::string_view project_id, std::string node_type, std::string name,
                    const std::string& timestamp) {
    return TreeNode{.id = uuid_v4(),
                    .project_id = std::string(project_id),
                    .parent_id = std::nullopt,
                    .node_type = std::move(node_type),
                    .name = std::move(name),
                    .sort_order = 0,
                    .created_at = timestamp,
                    .updated_at = timestamp};
}

std::chrono::system_clock::time_point modification_time(const struct stat& info) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// The relative path texts of every regular file (links followed) below folder,
// hidden ones included, in walk order; unreadable folders are passed over.
std::vector<std::string> regular_files_below(const fs::path& folder, std::string_view prefix) {
    std::vector<std::string> found;
    (void)walk_directory(folder, OnWalkError::Skip, [&](const WalkEntry& entry) -> Result<Descend> {
        if (auto info = entry.stat_following(); info && S_ISREG(info->st_mode)) {
            found.push_back(join_relative(prefix, utf8::to_lossy(entry.relative())));
        }
        return Descend::Yes;
    });
    return found;
}

bool exists_following_links(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

void insert_file_metadata(std::string_view project_id, const std::string& file_path,
                          std::string_view name, const std::string& now) {
    // Best effort: the document exists whether or not its row could be written.
    (void)start_document_rows(project_id, file_path, default_chapter_name(name), now);
}

// `member` names the document in the warning when it moved with its folder.
void move_sidecar(std::string_view project_id, std::string_view old_path, std::string_view new_path,
                  std::optional<std::string_view> member) {
    const fs::path from = sidecar_json_path(project_id, old_path);
    if (!exists_following_links(from)) return;
    // Replacing is right here: whatever lies at the new name belonged to a
    // document that no longer exists, since the rename refused existing names.
    std::error_code error;
    fs::rename(from, sidecar_json_path(project_id, new_path), error);
    if (!error) return;
    if (member) {
        fmt::print(stderr, "[tree_ops] Warning: Failed to rename JSON file for {}: {}\n", *member,
                   io_text(error));
    } else {
        fmt::print(stderr, "[tree_ops] Warning: Failed to rename JSON file: {}\n", io_text(error));
    }
}

// `member` names the document in the warning when it went with its folder.
void remove_sidecar(std::string_view project_id, std::string_view file_path,
                    std::optional<std::string_view> member) {
    const fs::path sidecar = sidecar_json_path(project_id, file_path);
    if (!exists_following_links(sidecar)) return;
    std::error_code error;
    fs::remove(sidecar, error);
    if (error && member) {
        fmt::print(stderr, "[tree_ops] Warning: Failed to delete JSON file for {}: {}\n", *member,
                   io_text(error));
    } else if (error) {
        fmt::print(stderr, "[tree_ops] Warning: Failed to delete JSON file: {}\n", io_text(error));
    }
}

void announce_removed(std::string_view project_id, std::span<const std::string> documents) {
    if (documents.empty()) return;
    announce_documents_removed({.project_id = project_id, .file_paths = documents});
}

// The metadata, handle and reference rows follow the entry; the entry has
// already moved or gone, so a failure here is reported on stderr only.
void move_rows(std::string_view project_id, std::string_view old_path, std::string_view new_path) {
    if (auto moved = move_document_rows(project_id, old_path, new_path); !moved) {
        fmt::print(stderr, "[tree_ops] Warning: Failed to move metadata rows: {}\n",
                   moved.error().display());
    }
}

void delete_rows(std::string_view project_id, std::string_view path) {
    if (auto deleted = delete_document_rows(project_id, path); !deleted) {
        fmt::print(stderr, "[tree_ops] Warning: Failed to delete metadata rows: {}\n",
                   deleted.error().display());
    }
}

KindedResult<fs::path> project_base(std::string_view project_id) {
    auto base = existing_project_dir(project_id);
    if (!base) return std::unexpected(display_rejection(base.error()));
    return std::move(*base);
}

KindedResult<fs::path> guarded_path(std::string_view project_id, std::string_view relative,
                                    paths::AllowStudio allow_studio) {
    const fs::path base = TRY(project_base(project_id));
    return paths::resolve_project_path(base, relative, allow_studio);
}

// The caller's path, without a trailing "/", when it names a symbolic link
// whose folder the guard accepts. The guard refuses a link that leads out of
// the project or into .studio, yet the link itself is the project's and must
// be removable; with the "/" the path would name the folder the link leads to.
std::optional<fs::path> link_in_project(const fs::path& base, std::string_view relative) {
    std::string_view trimmed = relative;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const std::size_t slash = trimmed.rfind('/');
    // The folder part keeps its "/", so that "/x" stays absolute for the guard.
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : trimmed.substr(0, slash + 1);
    const std::string_view name =
        slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    auto parent = paths::resolve_project_path(base, folder, paths::AllowStudio::Yes);
    if (!parent) return std::nullopt;
    fs::path link = *parent / name;
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error))) return std::nullopt;
    return link;
}

}  // namespace

Result<std::vector<TreeNode>> build_file_tree(std::string_view project_id) {
    const fs::path root = paths::project_dir(project_id);
    if (!existing_project_dir(project_id)) {
        return std::unexpected(WalkError::io(root, IoError::from_os(ENOENT)));
    }
    std::vector<TreeNode> nodes;
    // The id of the folder last met at each depth: in a depth-first walk that
    // is the parent of every entry met one level below it.
    std::vector<std::string> folder_ids;
    TRY(walk_directory(root, OnWalkError::Fail, [&](const WalkEntry& entry) -> Result<Descend> {
        const std::string_view file_name = entry.name();
        if (file_name.starts_with('.')) return Descend::No;

        // A link that leads nowhere (or round in a loop) is still an entry the
        // user can see and delete: it is listed as a file by its own metadata.
        auto info = entry.stat_following();
        if (!info && entry.type() == EntryType::Link) info = entry.stat_own();
        if (!info) return std::unexpected(info.error());
        const bool is_folder = S_ISDIR(info->st_mode);
        TreeNode node = fresh_node(project_id, is_folder ? "folder" : "file",
                                   utf8::is_valid(file_name) ? std::string(file_name) : "Unknown",
                                   rfc3339_utc(modification_time(*info)));
        if (entry.depth() > 0) node.parent_id = folder_ids[entry.depth() - 1];
        if (is_folder) {
            folder_ids.resize(entry.depth() + 1);
            folder_ids[entry.depth()] = node.id;
        }
        nodes.push_back(std::move(node));
        return Descend::Yes;
    }));
    return nodes;
}

std::string new_node_path(std::optional<std::string_view> parent_path, std::string_view name) {
    return parent_path ? fmt::format("{}/{}", *parent_path, name) : std::string(name);
}

KindedResult<TreeNode> create_tree_node(std::string_view project_id,
                                        std::optional<std::string_view> parent_path,
                                        std::string_view name, std::string_view node_type,
                                        const Clock& clock) {
    const std::string relative = new_node_path(parent_path, name);
    const fs::path full = TRY(guarded_path(project_id, relative, paths::AllowStudio::No));

    std::error_code error;
    if (node_type == "folder") {
        fs::create_directories(full, error);
        if (error)
            return std::unexpected(fmt::format("Failed to create folder: {}", io_text(error)));
    } else {
        fs::create_directories(full.parent_path(), error);
        if (error) {
            return std::unexpected(
                fmt::format("Failed to create parent directory: {}", io_text(error)));
        }
        if (auto created = write_file_atomically(full, "", IfExists::Refuse); !created) {
            return std::unexpected(
                fmt::format("Failed to create file: {}", created.error().io_text()));
        }
    }

    const std::string now = rfc3339_utc(clock.now());
    if (node_type == "file") insert_file_metadata(project_id, relative, name, now);
    return fresh_node(project_id, std::string(node_type), std::string(name), now);
}

KindedResult<TreeNode> update_tree_node(std::string_view project_id, std::string_view old_path,
                                        std::string_view new_name, const Clock& clock) {
    if (new_name.find('/') != std::string_view::npos ||
        new_name.find('\\') != std::string_view::npos || new_name == "." || new_name == "..") {
        return std::unexpected(fmt::format("Invalid name '{}'", new_name));
    }
    const fs::path base = TRY(project_base(project_id));
    if (auto guarded = paths::resolve_project_path(base, old_path); !guarded) {
        return std::unexpected(std::move(guarded).error());
    }
    const auto parts = named_components(old_path);
    if (parts.empty()) return std::unexpected(std::string("Cannot rename the project folder"));

    // The caller's text up to its last component; "./a.md" keeps its "./" so
    // that the new sidecar name is built the way the old one was.
    std::string_view trimmed = old_path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    std::string_view parent_text;
    if (const std::size_t slash = trimmed.rfind('/'); slash != std::string_view::npos) {
        parent_text = trimmed.substr(0, slash);
        while (!parent_text.empty() && parent_text.back() == '/') parent_text.remove_suffix(1);
    }
    const std::string new_relative = join_relative(parent_text, new_name);
    // The new path meets the guard every path given meets (a NUL in the name
    // would cut it short); its folder is the old path's, guarded above.
    if (auto guarded = paths::resolve_project_path(base, new_relative, paths::AllowStudio::Yes);
        !guarded) {
        return std::unexpected(std::move(guarded).error());
    }
    const fs::path old_full = base / join_components(parts, parts.size());
    const fs::path new_full = base / join_components(parts, parts.size() - 1) / new_name;

    std::error_code error;
    if (new_name == parts.back() && fs::exists(old_full, error)) {
        // Confirming an unchanged name changes nothing.
        return fresh_node(project_id, fs::is_directory(old_full, error) ? "folder" : "file",
                          std::string(new_name), rfc3339_utc(clock.now()));
    }
    const bool was_file = fs::is_regular_file(old_full, error);
    const bool was_folder = fs::is_directory(old_full, error);
    const std::vector<std::string> moved_documents =
        was_folder ? regular_files_below(old_full, "") : std::vector<std::string>{};

    if (auto renamed = rename_no_replace(old_full, new_full); !renamed) {
        return std::unexpected(fmt::format("Failed to rename node: {}", renamed.error().io_text()));
    }

    if (was_file) move_sidecar(project_id, old_path, new_relative, std::nullopt);
    for (const std::string& document : moved_documents) {
        const std::string old_document = join_relative(trimmed, document);
        move_sidecar(project_id, old_document, join_relative(new_relative, document), old_document);
    }
    // Paragraph audio and writing sessions stay under the old path: narration
    // keeps its own rules.
    move_rows(project_id, trimmed, new_relative);

    const bool is_folder = fs::is_directory(new_full, error);
    return fresh_node(project_id, is_folder ? "folder" : "file", std::string(new_name),
                      rfc3339_utc(clock.now()));
}

KindedResult<void> delete_tree_node(std::string_view project_id, std::string_view node_path) {
    const fs::path base = TRY(project_base(project_id));
    // A link is the entry itself, also where the path ends in "/".
    std::optional<fs::path> link = link_in_project(base, node_path);
    const bool is_link = link.has_value();
    // The .studio refusal below has its own text, so the guard lets it through.
    const fs::path full =
        is_link ? std::move(*link)
                : TRY(paths::resolve_project_path(base, node_path, paths::AllowStudio::Yes));

    std::error_code error;
    const fs::file_status status = fs::status(full, error);
    if (!is_link && (error || !fs::exists(status))) {
        return std::unexpected(fmt::format("Path does not exist: {}", debug_quote(node_path)));
    }
    if (paths::names_studio(node_path)) {
        return std::unexpected(std::string("Cannot delete .studio directory"));
    }
    const auto parts = named_components(node_path);
    if (parts.empty()) return std::unexpected(std::string("Cannot delete the project folder"));
    // What goes is the entry itself, so a link on the way into .studio counts,
    // but a link that is the entry does not: the link alone is removed.
    if (paths::leads_into_studio(base, full.parent_path())) {
        return std::unexpected(std::string("Cannot delete .studio directory"));
    }

    // A link goes as itself: never what it points to, never through it into a folder.
    if (fs::is_directory(status) && !is_link) {
        const std::vector<std::string> documents =
            regular_files_below(full, join_components(parts, parts.size()));
        if (const std::error_code removed = remove_tree(full))
            return std::unexpected(fmt::format("Failed to delete folder: {}", io_text(removed)));
        for (const std::string& document : documents)
            remove_sidecar(project_id, document, document);
        announce_removed(project_id, documents);
        delete_rows(project_id, join_components(parts, parts.size()));
        return {};
    }

    fs::remove(full, error);
    if (error) return std::unexpected(fmt::format("Failed to delete file: {}", io_text(error)));
    if (fs::is_regular_file(status)) {
        remove_sidecar(project_id, node_path, std::nullopt);
        const std::string document(node_path);
        announce_removed(project_id, std::span(&document, 1));
    }
    delete_rows(project_id, node_path);
    return {};
}

}  // namespace tolvane::project::files
