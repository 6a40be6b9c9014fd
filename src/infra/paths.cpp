/*
 * Builds the program's paths from environment variables, with the home directory as the usual
 * fallback, and checks paths that callers supply. The functions for project files chain onto each
 * other and end in checked_data_dir(), which aborts when there is no data directory, so data_dir()
 * has to be checked first. resolve_project_path() judges a path twice: first its text, component
 * by component, then its form with symbolic links resolved. Nothing is cached, so each call reads
 * the environment again.
 */
#include "infra/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "infra/utf8.hpp"

namespace tolvane::paths {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables come out alike, as the empty string.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME takes precedence; the user database is asked only when it is unset or empty, and an empty
// directory entry there counts as none.
std::optional<fs::path> home_dir() {
    if (auto home = env_text("HOME"); !home.empty()) return fs::path(home);
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        return fs::path(entry->pw_dir);
    }
    return std::nullopt;
}

// Splits on "/" dropping empty components; a leading "/" yields a root marker.
std::vector<std::string_view> components(std::string_view text, bool& has_root) {
    has_root = !text.empty() && text.front() == '/';
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // A missing slash is clamped to the text's size, so the last component is taken and start then
    // passes the end. "/a//b" sets has_root and gives "a" and "b".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Compares whole components, not characters: "/p/ab" does not lie in "/p/a", although the text
// begins the same. A path lies within itself.
bool is_within(const fs::path& candidate, const fs::path& root) {
    auto [root_end, candidate_end] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return root_end == root.end();
}

// Both paths resolved: whether candidate is root's private store or lies in it.
bool is_in_studio(const fs::path& candidate, const fs::path& root) {
    // For root "/p", "/p/.studio/x" becomes ".studio/x" and matches by its first component, while
    // "/p/a/.studio" becomes "a/.studio" and does not. The result is empty when no relative form
    // exists, and begin() must not be dereferenced then.
    const fs::path inside = candidate.lexically_relative(root);
    return !inside.empty() && *inside.begin() == STUDIO_DIR_NAME;
}

}  // namespace

TextResult<fs::path> running_program_dir() {
    // The link names the running file itself, so the result depends neither on argv[0] nor on the
    // working directory.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected(error.message());
    return self.parent_path();
}

TextResult<fs::path> data_dir() {
    if (auto configured = env_text("TOLVANE_DATA_DIR"); !configured.empty()) {
        return fs::path(configured);
    }
    auto home = home_dir();
    if (!home) return std::unexpected(std::string("Failed to get home directory"));
    return *home / "tolvane" / "studio";
}

namespace {

// Turns the error of data_dir() into an abort, which lets the path functions below return a plain
// path.
fs::path checked_data_dir() {
    auto data = data_dir();
    if (!data) {
        std::fprintf(
            stderr, "a path below the data directory was asked before data_dir() was checked: %s\n",
            data.error().c_str());
        std::abort();
    }
    return std::move(*data);
}

}  // namespace

fs::path app_data_dir() {
    fs::path data_local;
    // An unset variable gives an empty path, which is not absolute, so unset, empty and relative
    // values all take the fallback.
    if (fs::path xdg = env_text("XDG_DATA_HOME"); xdg.is_absolute()) {
        data_local = xdg;
    } else if (auto home = home_dir()) {
        data_local = *home / ".local" / "share";
    } else {
        // With no home directory either, the result is relative to the working directory.
        data_local = ".";
    }
    return data_local / APP_IDENTIFIER;
}

std::optional<fs::path> app_cache_dir() {
    if (fs::path xdg = env_text("XDG_CACHE_HOME"); xdg.is_absolute()) return xdg / APP_IDENTIFIER;
    if (auto home = home_dir()) return *home / ".cache" / APP_IDENTIFIER;
    return std::nullopt;
}

std::optional<fs::path> app_config_dir() {
    // Stricter than env_text() in asking for UTF-8, and used for HOME as well, so the user
    // database is not consulted here. A relative value is accepted.
    const auto usable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0' || !utf8::is_valid(value)) return std::nullopt;
        return std::string(value);
    };
    if (auto config = usable("XDG_CONFIG_HOME")) return fs::path(*config) / APP_IDENTIFIER;
    if (auto home = usable("HOME")) return fs::path(*home) / ".config" / APP_IDENTIFIER;
    return std::nullopt;
}

Result<void> ensure_base_dirs() {
    const fs::path projects = projects_dir();
    std::error_code error;
    // Directories that exist already are no error, so this can run at every start.
    fs::create_directories(projects, error);
    if (error) {
        const IoError io = IoError::from_error_code(error);
        std::fputs(
            fmt::format("[ensure_base_dirs] ERROR creating directories at {}: {} (kind: {})\n",
                        projects.string(), io.debug(), io_error_kind_name(io.kind()))
                .c_str(),
            stdout);
        return std::unexpected(io);
    }
    return {};
}

fs::path projects_dir() {
    return checked_data_dir() / "projects";
}
fs::path voices_dir() {
    return checked_data_dir() / "voices";
}

fs::path audio_preview_dir() {
    return checked_data_dir() / "audio_preview";
}
fs::path project_dir(std::string_view project_id) {
    // The id must have passed is_valid_project_id(): joining one that begins with "/" would
    // discard the projects folder.
    return projects_dir() / project_id;
}
fs::path project_studio_dir(std::string_view project_id) {
    return project_dir(project_id) / STUDIO_DIR_NAME;
}
fs::path project_json_path(std::string_view id) {
    return project_studio_dir(id) / "project.json";
}
fs::path project_db_path(std::string_view id) {
    return project_studio_dir(id) / "project.db";
}
fs::path project_content_dir(std::string_view id) {
    return project_studio_dir(id) / "content";
}
fs::path knowledge_db_path(std::string_view id) {
    return project_studio_dir(id) / "knowledge.db";
}
fs::path project_audio_dir(std::string_view id) {
    return project_studio_dir(id) / "audio";
}

fs::path project_audio_file_path(std::string_view project_id, std::string_view name) {
    const fs::path folder = project_audio_dir(project_id);
    if (name.find('/') == std::string_view::npos) {
        // ".." alone has no file name; it must not climb out of the audio folder.
        return name == ".." ? folder : folder / name;
    }
    // Only the last component counts: "a/b.wav" gives "b.wav" in the audio folder, and "a/" has an
    // empty file name and gives the folder.
    const fs::path file_name = fs::path(name).filename();
    if (file_name.empty() || file_name == "." || file_name == "..") return folder;
    return folder / file_name;
}

bool is_valid_project_id(std::string_view id) {
    return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

// "./.studio/x" names the store, "a/.studio" does not. A leading slash is ignored here;
// resolve_project_path() has refused such a path before it asks.
bool names_studio(std::string_view relative) {
    bool has_root = false;
    const auto parts = components(relative, has_root);
    const auto first_named =
        std::find_if(parts.begin(), parts.end(), [](std::string_view part) { return part != "."; });
    return first_named != parts.end() && *first_named == STUDIO_DIR_NAME;
}

TextResult<fs::path> resolve_project_path(const fs::path& base, std::string_view relative,
                                          AllowStudio allow_studio) {
    bool has_root = false;
    const auto parts = components(relative, has_root);
    // Must come before the join, since joining an absolute path would replace base.
    if (has_root) {
        return std::unexpected(
            fmt::format("Invalid path '{}': absolute paths are not allowed", relative));
    }
    for (const auto part : parts) {
        // Refused wherever it stands, even in "a/../b", which would stay inside; a name such as
        // "..a" is a different component and passes.
        if (part == "..") {
            return std::unexpected(fmt::format("Invalid path '{}': '..' is not allowed", relative));
        }
    }
    // System calls end a path at the first NUL, so they would see a shorter path than the one
    // judged here.
    if (relative.find('\0') != std::string_view::npos) {
        return std::unexpected(fmt::format("Invalid path '{}': NUL is not allowed", relative));
    }
    // Needed besides the resolved check below: if ".studio" were itself a link to another folder
    // of the project, its resolved form would no longer show the name.
    if (allow_studio == AllowStudio::No && names_studio(relative)) {
        return std::unexpected(fmt::format("Invalid path '{}': '.studio' is reserved", relative));
    }

    // Joining an empty path would add a trailing slash to base, so base is returned as it is.
    fs::path joined = relative.empty() ? base : base / fs::path(relative);
    // Links inside the project may not lead out of it: compare the resolved
    // forms of base and of the longest existing part of the result.
    std::error_code error;
    const fs::path resolved_base = fs::weakly_canonical(base, error);
    if (error) return joined;
    const fs::path resolved = fs::weakly_canonical(joined, error);
    if (error) return joined;
    // base is resolved too because it may itself be reached through a link; comparing a resolved
    // path with an unresolved base would refuse valid paths.
    if (!is_within(resolved, resolved_base)) {
        return std::unexpected(
            fmt::format("Invalid path '{}': it leads outside the project", relative));
    }
    // A link in the project may lead into its private store as well.
    if (allow_studio == AllowStudio::No && is_in_studio(resolved, resolved_base)) {
        return std::unexpected(fmt::format("Invalid path '{}': '.studio' is reserved", relative));
    }
    // The caller gets the path as joined, with its links unresolved.
    return joined;
}

// Applies the resolved half of the guard to a complete path, without looking at its text.
bool leads_into_studio(const fs::path& base, const fs::path& path) {
    std::error_code error;
    const fs::path resolved_base = fs::weakly_canonical(base, error);
    if (error) return false;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return !error && is_in_studio(resolved, resolved_base);
}

}  // namespace tolvane::paths
