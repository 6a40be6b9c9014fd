#pragma once
// Where everything lives on disk. Two roots: the data directory (projects,
// voices, prompts) and the application directory (settings, credential
// stores, workflows, models, logs). All functions are pure (they compute a
// path and create nothing) except ensure_base_dirs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::paths {

// Reverse-domain identifier of the application; names the application directory.
inline constexpr std::string_view APP_IDENTIFIER = "com.tolvane.studio";

// TOLVANE_DATA_DIR when set and non-empty (verbatim), else ~/tolvane/studio.
// Error: "Failed to get home directory" when neither exists.
TextResult<std::filesystem::path> data_dir();
// The folder of the running program's file, where the programs it runs are
// placed beside it; the error is why /proc/self/exe could not be read.
TextResult<std::filesystem::path> running_program_dir();
// The data-local directory ($XDG_DATA_HOME when absolute, else ~/.local/share,
// else ".") joined with the application identifier.
std::filesystem::path app_data_dir();
// The cache directory ($XDG_CACHE_HOME when absolute, else ~/.cache) joined
// with the application identifier; nullopt when there is no home directory.
std::optional<std::filesystem::path> app_cache_dir();
// The configuration directory: XDG_CONFIG_HOME when set, non-empty and valid
// UTF-8, else ~/.config (HOME under the same rule), joined with the
// application identifier; nullopt when neither is usable.
std::optional<std::filesystem::path> app_config_dir();
// The shell's saved window state, in app_config_dir().
inline constexpr std::string_view WINDOW_STATE_FILE_NAME = ".window-state.json";
// Creates data_dir()/projects with missing parents (data_dir() must have
// succeeded, see projects_dir). On failure prints
// "[ensure_base_dirs] ERROR creating directories at ..." to stdout and
// returns the IoError.
Result<void> ensure_base_dirs();

// The folders and files below the data directory. A program checks data_dir()
// before anything else and stops with its error, so these are never asked
// without one; asked all the same, they stop the program as a programmer's
// mistake.
std::filesystem::path projects_dir();
std::filesystem::path voices_dir();
// The folder `audio_preview` of the data directory: temporary preview files. Creates nothing.
std::filesystem::path audio_preview_dir();
std::filesystem::path project_dir(std::string_view project_id);
std::filesystem::path project_studio_dir(std::string_view project_id);
std::filesystem::path project_json_path(std::string_view project_id);
std::filesystem::path project_db_path(std::string_view project_id);
std::filesystem::path project_content_dir(std::string_view project_id);
std::filesystem::path knowledge_db_path(std::string_view project_id);
std::filesystem::path project_audio_dir(std::string_view project_id);
// The audio folder joined with the last component of name (the whole name when
// it holds no "/"). A name without a usable file name gives the folder itself.
std::filesystem::path project_audio_file_path(std::string_view project_id, std::string_view name);

// A project id names a project only when it is one plain path component: not
// empty, not "." or "..", without "/" or NUL. Every operation that takes an id
// from a caller treats any other id as a missing project and never joins it.
bool is_valid_project_id(std::string_view project_id);

// Name of the project's private store folder; callers never address it as a user file.
inline constexpr std::string_view STUDIO_DIR_NAME = ".studio";

enum class AllowStudio { No, Yes };

// Whether a caller's project-relative path names the private store: its first
// component, empty and "." ones skipped, is ".studio", by the exact name. The
// one rule by which the guard refuses a path and the tree refuses a delete.
bool names_studio(std::string_view relative);

// The path guard: joins a caller's project-relative path onto base. Refuses
// absolute paths ("Invalid path '{}': absolute paths are not allowed") and ".."
// components ("Invalid path '{}': '..' is not allowed"), checked component by
// component in order. It also resolves symbolic links of the part that exists
// and refuses a result outside base ("Invalid path '{}': it leads outside the
// project"), and, unless allowed, a path whose first component is ".studio" or
// whose resolved form is base's ".studio" or lies in it ("Invalid path '{}':
// '.studio' is reserved"). The empty path gives base. Where base cannot be
// resolved, only the text is judged.
TextResult<std::filesystem::path> resolve_project_path(const std::filesystem::path& base,
                                                       std::string_view relative,
                                                       AllowStudio allow_studio = AllowStudio::No);

// Whether path, its links resolved for the part that exists, is base's
// ".studio" folder or lies in it; false when either cannot be resolved.
bool leads_into_studio(const std::filesystem::path& base, const std::filesystem::path& path);

}  // namespace tolvane::paths
