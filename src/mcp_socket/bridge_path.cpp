/*
 * Checks a path sent by an agent against the project folder and the file system. named_parts
 * splits the text and refuses what can be told from the text alone; resolve_parts then walks the
 * names on disk, follows links and checks that the result stays inside the project. The public
 * resolvers differ in what a path running through a file answers, and two add steps: one treats a
 * final link as the entry itself, the other requires a regular file. Nothing is locked, so an
 * answer describes the disk only as it was during the call.
 */
#include "mcp_socket/bridge_path.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <vector>

#include <fmt/format.h>

#include "infra/paths.hpp"
#include "infra/result.hpp"
#include "infra/special_file.hpp"
#include "infra/utf8.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;

BridgeError path_required() {
    return BridgeError::bad_request(
        "invalid_input",
        "A project-relative file path is required, for example \"Chapters/chapter-1.md\".");
}

// Also the answer when a part cannot be examined or a link cannot be resolved, so it doesn't prove
// that the agent passed "..".
BridgeError path_outside_project() {
    return BridgeError::bad_request(
        "path_outside_project",
        "That path leaves the project folder. Pass a path relative to the project root, with no "
        "\"..\" segments and no leading \"/\".");
}

BridgeError path_too_long() {
    return BridgeError::bad_request(
        "invalid_input",
        "That path is too long: a file or folder name holds at most 255 bytes, and a whole path "
        "about 4,000. Pass shorter names.");
}

BridgeError nul_in_path() {
    return BridgeError::bad_request(
        "invalid_input",
        "That path holds a NUL character, which no file or folder name can hold. Pass the path "
        "without it.");
}

BridgeError file_where_folder_needed() {
    return BridgeError::bad_request(
        "invalid_input",
        "Part of that path is a file, not a folder, so nothing can be inside it. Pass a path whose "
        "folders are folders; list_projects with the project_id shows what is there.");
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

// named_parts drops "." and refuses "..", so a leading dot found here belongs to a real name.
bool any_hidden(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (part.starts_with('.')) return true;
    }
    return false;
}

// What lstat says of a path: ENOTDIR means an earlier part is no folder.
enum class Presence { Exists, Missing, BelowAFile, TooLong, Unknown };

// lstat doesn't follow the last name, so a dangling link is Exists; links in earlier parts are
// followed as usual.
Presence presence_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return Presence::Exists;
    switch (errno) {
        case ENOENT:
            return Presence::Missing;
        case ENOTDIR:
            return Presence::BelowAFile;
        case ENAMETOOLONG:
            return Presence::TooLong;
        default:
            return Presence::Unknown;
    }
}

// The named components of an agent's path: "" and "." dropped; a leading "/"
// or ".." leaves the project, no name at all names nothing, and a NUL or a
// name longer than the file system takes names nothing it could hold.
std::expected<std::vector<std::string>, BridgeError> named_parts(std::string_view path) {
    std::vector<std::string> parts;
    // The faults are collected in flags and answered after the loop, so the order of refusals
    // doesn't depend on where each stands: "/a" followed by an overlong name is still
    // path_outside_project.
    bool leaves = path.starts_with('/');
    bool too_long = false;
    for (std::string_view rest = path; !rest.empty();) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // For "a//./b/" the loop sees "a", "", "." and "b" and keeps {"a", "b"}; a trailing "/"
        // leaves rest empty and ends it.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        // ".." is refused even where it would stay inside, as in "a/../b": if "a" is a link,
        // dropping both names could change which file is meant.
        if (part == "..") leaves = true;
        if (part.size() > NAME_MAX) too_long = true;
        parts.emplace_back(part);
    }
    if (leaves) return std::unexpected(path_outside_project());
    // System calls stop at the first NUL, so without this the path examined would be shorter than
    // the one given.
    if (path.find('\0') != std::string_view::npos) return std::unexpected(nul_in_path());
    if (too_long) return std::unexpected(path_too_long());
    if (parts.empty()) return std::unexpected(path_required());
    return parts;
}

// What a path that runs through a file answers: it names nothing, so a read
// or a deletion finds nothing there (404 under its key), a write needs a
// folder where the file is, and a lookup resolves it as any other path.
enum class ThroughAFile { NotFound, FolderNeeded, Resolved };

// The checked path of non-empty plain names, every link on the way followed.
std::expected<ResolvedPath, BridgeError> resolve_parts(const fs::path& project_dir,
                                                       const std::vector<std::string>& parts,
                                                       ThroughAFile through_a_file,
                                                       std::string_view missing_key = {}) {
    const std::string lexical = join(parts);
    if (!paths::resolve_project_path(project_dir, lexical, paths::AllowStudio::Yes)) {
        return std::unexpected(path_outside_project());
    }
    if (any_hidden(parts)) return std::unexpected(hidden_path());
    // PATH_MAX counts the terminating NUL, so a path of exactly that many bytes is already too
    // long.
    if ((project_dir / lexical).native().size() >= PATH_MAX) {
        return std::unexpected(path_too_long());
    }

    // The deepest part that exists as an entry (a dangling link counts: it is
    // there, and writing through it would land wherever it points).
    std::size_t existing = 0;
    bool below_a_file = false;
    fs::path probe = project_dir;
    for (const std::string& part : parts) {
        probe /= part;
        const Presence presence = presence_of(probe);
        // With "a.md/x" and a.md a regular file, examining "a.md/x" gives BelowAFile while
        // existing stays 1, so a.md is the deepest part resolved below.
        if (presence == Presence::BelowAFile) {
            if (through_a_file == ThroughAFile::FolderNeeded) {
                return std::unexpected(file_where_folder_needed());
            }
            below_a_file = true;
            break;
        }
        if (presence == Presence::TooLong) return std::unexpected(path_too_long());
        // Fails closed: a part that can't be examined, for lack of permission for instance, might
        // be a link leading out.
        if (presence == Presence::Unknown) return std::unexpected(path_outside_project());
        // Nothing can exist below a missing name, so the remaining parts are kept as text, which
        // lets a write name a file that isn't there yet.
        if (presence == Presence::Missing) break;
        ++existing;
    }
    std::error_code error;
    const fs::path canonical_project = fs::canonical(project_dir, error);
    if (error) return std::unexpected(path_outside_project());
    fs::path ancestor = project_dir;
    for (std::size_t i = 0; i < existing; ++i) ancestor /= parts[i];
    // Follows every link in the existing part and fails on a dangling one, which is how such a
    // link is refused.
    const fs::path canonical_ancestor = fs::canonical(ancestor, error);
    if (error) return std::unexpected(path_outside_project());

    // Compared name by name, not as a text prefix: for project /p/a, the folder /p/ab gives
    // "../ab" and is refused.
    const fs::path inside = canonical_ancestor.lexically_relative(canonical_project);
    if (inside.empty() || *inside.begin() == "..") return std::unexpected(path_outside_project());

    std::vector<std::string> rebuilt;
    bool plain = true;
    for (const fs::path& component : inside) {
        // "." is the result when the ancestor is the project folder itself; it adds no name.
        if (component == ".") continue;
        // If a resolved name isn't valid UTF-8, relative keeps the agent's own spelling rather
        // than the links-followed one.
        if (!utf8::is_valid(component.native())) plain = false;
        rebuilt.push_back(component.native());
    }
    for (std::size_t i = existing; i < parts.size(); ++i) rebuilt.push_back(parts[i]);
    ResolvedPath resolved{lexical, project_dir / lexical};
    if (plain) {
        // A link that leads back to the project folder leaves no name at all.
        if (rebuilt.empty()) return std::unexpected(path_required());
        // A visible name may be a link into a hidden folder, so the followed names are checked as
        // well as those passed.
        if (any_hidden(rebuilt)) return std::unexpected(hidden_path());
        resolved.relative = join(rebuilt);
    }
    // Left until links are followed, so the 404 names the real place: with docs linking to
    // Chapters, "docs/a.md/x" is reported as "Chapters/a.md/x".
    if (below_a_file && through_a_file == ThroughAFile::NotFound) {
        return std::unexpected(file_not_found_error(missing_key, resolved.relative));
    }
    return resolved;
}

// A failed lstat counts as no link, which leaves the refusal to resolve_parts.
bool is_link(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

std::expected<ResolvedPath, BridgeError> resolve_bridge_path(std::string_view project_id,
                                                             std::string_view path) {
    return resolve_parts(paths::project_dir(project_id), TRY(named_parts(path)),
                         ThroughAFile::FolderNeeded);
}

std::expected<ResolvedPath, BridgeError> resolve_bridge_lookup(std::string_view project_id,
                                                               std::string_view path) {
    return resolve_parts(paths::project_dir(project_id), TRY(named_parts(path)),
                         ThroughAFile::Resolved);
}

std::expected<ResolvedPath, BridgeError> resolve_bridge_entry(std::string_view project_id,
                                                              std::string_view path) {
    std::vector<std::string> parts = TRY(named_parts(path));
    const fs::path project_dir = paths::project_dir(project_id);
    const std::string lexical = join(parts);
    if (!is_link(project_dir / lexical)) {
        return resolve_parts(project_dir, parts, ThroughAFile::NotFound, "path");
    }

    // The link is the entry: its folder is checked, its target never looked at.
    if (any_hidden(parts)) return std::unexpected(hidden_path());
    const std::string name = std::move(parts.back());
    parts.pop_back();
    ResolvedPath resolved{name, project_dir / lexical};
    // A link directly in the project folder has no parent names to resolve, and its name alone is
    // the relative path.
    if (!parts.empty()) {
        // With docs linking to Chapters, the link "docs/ref" gets the relative path
        // "Chapters/ref", while absolute stays under docs.
        resolved.relative =
            TRY(resolve_parts(project_dir, parts, ThroughAFile::NotFound, "path")).relative + "/" +
            name;
    }
    return resolved;
}

// The key is the caller's: entries to remove report under "path", files under "file_path".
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

std::optional<BridgeError> special_file_refusal(const ResolvedPath& path) {
    const auto special = special_file_at(path.absolute);
    if (!special) return std::nullopt;
    return BridgeError::bad_request(
               "invalid_input",
               fmt::format("{}, so it can't be read or written as a document. Pass the path of a "
                           "regular file; list_projects with the project_id shows the files the "
                           "project holds.",
                           not_regular_file_text("That path", *special)))
        .with_data({{"file_path", path.relative}});
}

std::expected<ResolvedPath, BridgeError> resolve_bridge_file(std::string_view project_id,
                                                             std::string_view path) {
    const std::vector<std::string> parts = TRY(named_parts(path));
    ResolvedPath resolved = TRY(
        resolve_parts(paths::project_dir(project_id), parts, ThroughAFile::NotFound, "file_path"));
    std::error_code error;
    // status follows links, so a link to a regular file inside the project is accepted.
    const std::filesystem::file_status status = std::filesystem::status(resolved.absolute, error);
    if (error || !std::filesystem::exists(status)) {
        return std::unexpected(file_not_found_error("file_path", resolved.relative));
    }
    // Must come before the regular-file test, which would otherwise call a pipe or a device a
    // folder.
    if (auto refused = special_file_refusal(resolved)) return std::unexpected(std::move(*refused));
    if (!std::filesystem::is_regular_file(status)) return std::unexpected(folder_not_file_error());
    return resolved;
}

}  // namespace tolvane::mcp_socket
