#pragma once
// The environment files read first at start-up: `.env.production`, then
// `.env`, each searched in the start folder and then in every parent up to the
// root; the first regular file of that name is loaded. Loading never overrides
// a variable the process already has (one that is present but not valid UTF-8
// counts as absent), so the caller's environment wins over both files and
// `.env.production` wins over `.env`.
//
// File syntax: an optional UTF-8 byte-order mark; blank lines and lines whose
// first non-blank character is `#` are skipped; otherwise
// `[export ]KEY=VALUE`, KEY of ASCII letters, digits, `_` and `.` not starting
// with a digit, VALUE bare (up to a ` #` comment, trailing blanks dropped),
// in single quotes (literal) or in double quotes (`\n`, `\t`, `\"`, `\\`,
// `\$` escapes). The first line that does not parse ends that file's loading;
// the variables of the lines before it stay set.
//
// Errors: none reach the caller; a missing or unreadable file is skipped
// silently. Threads: start-up only (changes the process environment).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::app {

// The variable naming the ONNX Runtime library to load. A release build never
// takes it from an environment file: a file lying in any parent folder of the
// working directory must not choose native code for the process.
inline constexpr std::string_view ONNX_RUNTIME_PATH_VARIABLE = "ORT_DYLIB_PATH";

inline constexpr std::string_view ENV_FILE_NAMES[] = {".env.production", ".env"};

enum class BuildKind { Development, Release };

#ifdef NDEBUG
inline constexpr BuildKind THIS_BUILD = BuildKind::Release;
#else
inline constexpr BuildKind THIS_BUILD = BuildKind::Development;
#endif

struct EnvEntry {
    std::string key;
    std::string value;
    bool operator==(const EnvEntry&) const = default;
};

// The entries of a file's text up to its first bad line.
std::vector<EnvEntry> parse_env_text(std::string_view text);

// The first regular file named `name` in `start` or one of its parents.
std::optional<std::filesystem::path> find_env_file(const std::filesystem::path& start,
                                                   std::string_view name);

// Sets the file's variables that the process does not have yet.
void load_env_file(const std::filesystem::path& file, BuildKind build = THIS_BUILD);

// Both files, in order, searched from `start`.
void load_env_files(const std::filesystem::path& start, BuildKind build = THIS_BUILD);

}  // namespace tolvane::app
