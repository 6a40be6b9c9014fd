#include "mcp_socket/bridge_path.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "infra/paths.hpp"
#include "infra/result.hpp"
#include "infra/utf8.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;

BridgeError path_required() {
    return BridgeError::bad_request(
        "invalid_input",
        "A project-relative file path is required, for example \"Chapters/chapter-1.md\".");
}

BridgeError path_outside_project() {
    return BridgeError::bad_request(
        "path_outside_project",
        "That path leaves the project folder. Pass a path relative to the project root, with no "
        "\"..\" segments and no leading \"/\".");
}

BridgeError hidden_path() {
    return BridgeError::bad_request(
        "invalid_input",
        "Hidden paths (starting with '.') are not part of a project's content. Pass a path whose "
        "folders and file name don't start with a dot.");
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

bool any_hidden(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part.starts_with('.')) return true;
    }
    return false;
}

enum class Presence { Exists, Missing, Unknown };

Presence presence_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return Presence::Exists;
    return errno == ENOENT || errno == ENOTDIR ? Presence::Missing : Presence::Unknown;
}

// The named components of an agent's path: "" and "." dropped; a leading
// "/", NUL or ".." leaves the project, and no name at all names nothing.
std::expected<std::vector<std::string>, BridgeError> named_parts(std::string_view path) {
    std::vector<std::string> parts;
    bool leaves = path.starts_with('/') || path.find('\0') != std::string_view::npos;
    for (std::string_view rest = path; !rest.empty();) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") leaves = true;
        parts.emplace_back(part);
    }
    if (leaves) return std::unexpected(path_outside_project());
    if (parts.empty()) return std::unexpected(path_required());
    return parts;
}

// The checked path of non-empty plain names, every link on the way followed.
std::expected<ResolvedPath, BridgeError> resolve_parts(const fs::path& project_dir,
                                                       const std::vector<std::string>& parts) {
    const std::string lexical = join(parts);
    if (!paths::resolve_project_path(project_dir, lexical, paths::AllowStudio::Yes)) {
        return std::unexpected(path_outside_project());
    }
    if (any_hidden(parts)) return std::unexpected(hidden_path());

    // The deepest part that exists as an entry (a dangling link counts: it is
    // there, and writing through it would land wherever it points).
    std::size_t existing = 0;
    fs::path probe = project_dir;
    for (const std::string& part : parts) {
        probe /= part;
        const Presence presence = presence_of(probe);
        if (presence == Presence::Unknown) return std::unexpected(path_outside_project());
        if (presence == Presence::Missing) break;
        ++existing;
    }
    std::error_code error;
    const fs::path canonical_project = fs::canonical(project_dir, error);
    if (error) return std::unexpected(path_outside_project());
    fs::path ancestor = project_dir;
    for (std::size_t i = 0; i < existing; ++i) ancestor /= parts[i];
    const fs::path canonical_ancestor = fs::canonical(ancestor, error);
    if (error) return std::unexpected(path_outside_project());

    const fs::path inside = canonical_ancestor.lexically_relative(canonical_project);
    if (inside.empty() || *inside.begin() == "..") return std::unexpected(path_outside_project());

    std::vector<std::string> rebuilt;
    bool plain = true;
    for (const fs::path& component : inside) {
        if (component == ".") continue;
        if (!utf8::is_valid(component.native())) plain = false;
        rebuilt.push_back(component.native());
    }
    for (std::size_t i = existing; i < parts.size(); ++i) rebuilt.push_back(parts[i]);
    ResolvedPath resolved{lexical, project_dir / lexical};
    if (!plain) return resolved;
    if (rebuilt.empty()) return std::unexpected(path_required());
    if (any_hidden(rebuilt)) return std::unexpected(hidden_path());
    resolved.relative = join(rebuilt);
    return resolved;
}

bool is_link(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

std::expected<ResolvedPath, BridgeError> resolve_bridge_path(std::string_view project_id,
                                                             std::string_view path) {
    return resolve_parts(paths::project_dir(project_id), TRY(named_parts(path)));
}

std::expected<ResolvedPath, BridgeError> resolve_bridge_entry(std::string_view project_id,
                                                              std::string_view path) {
    std::vector<std::string> parts = TRY(named_parts(path));
    const fs::path project_dir = paths::project_dir(project_id);
    const std::string lexical = join(parts);
    if (!is_link(project_dir / lexical)) return resolve_parts(project_dir, parts);

    // The link is the entry: its folder is checked, its target never looked at.
    if (any_hidden(parts)) return std::unexpected(hidden_path());
    const std::string name = std::move(parts.back());
    parts.pop_back();
    ResolvedPath resolved{name, project_dir / lexical};
    if (!parts.empty()) {
        resolved.relative = TRY(resolve_parts(project_dir, parts)).relative + "/" + name;
    }
    return resolved;
}

BridgeError file_not_found_error(std::string_view key, std::string_view value) {
    return BridgeError::not_found("file_not_found",
                                  "That file doesn't exist in this Tolvane Studio project. Call "
                                  "list_projects with the project_id to see the files it holds.")
        .with_data({{std::string(key), std::string(value)}});
}

BridgeError folder_not_file_error() {
    return BridgeError::bad_request(
        "invalid_input",
        "That path is a folder, not a file. Pass the path of a file inside it, or use delete_path "
        "to remove the whole folder.");
}

std::expected<ResolvedPath, BridgeError> resolve_bridge_file(std::string_view project_id,
                                                             std::string_view path) {
    ResolvedPath resolved = TRY(resolve_bridge_path(project_id, path));
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(resolved.absolute, error);
    if (error || !std::filesystem::exists(status)) {
        return std::unexpected(file_not_found_error("file_path", resolved.relative));
    }
    if (!std::filesystem::is_regular_file(status)) return std::unexpected(folder_not_file_error());
    return resolved;
}

}  // namespace tolvane::mcp_socket
