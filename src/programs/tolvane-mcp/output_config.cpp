/*
 * Decides from the environment where generated speech files should end up, and moves them there.
 * from_env() settles the folder once; relocate() then handles one file at a time, checking that it
 * is a speech file of the application before touching the disk. With no folder set, files stay
 * where they were generated. Failures come back as text for the caller, while an unsupported mode
 * or a leftover source is only logged.
 */
#include "programs/tolvane-mcp/output_config.hpp"

#include <cstdlib>
#include <system_error>

#include "infra/log.hpp"
#include "infra/utf8.hpp"
#include "mcp_wire/speech_output_folder.hpp"

namespace tolvane::mcp {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "mcp";

// A value that is not valid UTF-8 counts as unset. HOME is read without this check in
// from_process().
std::optional<std::string> utf8_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !utf8::is_valid(value)) return std::nullopt;
    return std::string(value);
}

std::string_view trim(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\r\f\v";
    std::size_t begin = text.find_first_not_of(SPACE);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(SPACE) - begin + 1);
}

// Nullopt, for an unset or blank variable, turns relocation off. Otherwise, with HOME=/home/a,
// "~/audio" and "audio" both give /home/a/audio, and "/srv/audio" is kept as it is.
std::optional<fs::path> output_dir_from(const OutputEnvironment& environment) {
    if (!environment.output_dir) return std::nullopt;
    std::string_view value = trim(*environment.output_dir);
    if (value.empty()) return std::nullopt;
    const std::optional<std::string>& home = environment.home;
    // Without HOME, "~" becomes "." and "~/audio" becomes "audio", both relative to the working
    // directory.
    if (value == "~") return home ? fs::path(*home) : fs::path(".");
    if (value.starts_with("~/")) {
        fs::path rest(value.substr(2));
        return home ? fs::path(*home) / rest : rest;
    }
    fs::path path(value);
    if (path.is_absolute()) return path;
    // "Desktop/audio" means the home folder's Desktop; "~user/x" gets no user lookup.
    return home ? fs::path(*home) / path : path;
}

// Only warns: from_env() sets the mode to "files" whatever is requested here. Trimming and ASCII
// lowercasing let " Files " pass without a warning.
void check_mode(const OutputEnvironment& environment) {
    if (!environment.output_mode) return;
    std::string requested(trim(*environment.output_mode));
    if (requested.empty()) return;
    for (char& c : requested) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (requested == "files") return;
    if (requested == "resources" || requested == "both") {
        log::write(log::Level::Warn, LOG_TARGET,
                   "TOLVANE_MCP_OUTPUT_MODE: 'resources' / 'both' not yet implemented; falling "
                   "back to 'files'",
                   {{"requested", requested}});
    } else {
        log::write(log::Level::Warn, LOG_TARGET,
                   "TOLVANE_MCP_OUTPUT_MODE: unknown value; falling back to 'files'",
                   {{"requested", requested}});
    }
}

// Empty when the file is one the application generated for this purpose; else
// why it stays where it is. The folder is taken from the file's own path, as
// the application reported it: an agent host in a sandbox has a cache folder
// other than the application's, so the sidecar cannot know it from its own
// environment.
std::optional<std::string> refusal_to_move(const fs::path& source) {
    const std::string refused =
        "not a regular " + std::string(mcp_wire::SPEECH_FILE_PREFIX) + "*" +
        std::string(mcp_wire::SPEECH_FILE_SUFFIX) + " file directly in the application's " +
        std::string(mcp_wire::SPEECH_OUTPUT_FOLDER_NAME) + " folder; it was left where it is";
    if (!mcp_wire::is_speech_file_name(source.filename().string())) return refused;
    std::error_code error;
    // symlink_status looks at the link itself, so a symbolic link is refused below even when it
    // points to a regular file.
    fs::file_status status = fs::symlink_status(source, error);
    if (error) return error.message();
    // More than one hard link means that the same file also has another name, so it is refused.
    if (!fs::is_regular_file(status) || fs::hard_link_count(source, error) != 1 || error) {
        return refused;
    }
    // The folder where the file really is, links and ".." resolved, so that
    // neither leads out of a folder of that name.
    fs::path folder = fs::canonical(source.parent_path(), error);
    if (error || folder.filename().native() != mcp_wire::SPEECH_OUTPUT_FOLDER_NAME) return refused;
    return std::nullopt;
}

}  // namespace

OutputEnvironment OutputEnvironment::from_process() {
    const char* home = std::getenv("HOME");
    return {home ? std::optional<std::string>(home) : std::nullopt,
            utf8_variable("TOLVANE_MCP_OUTPUT_DIR"), utf8_variable("TOLVANE_MCP_OUTPUT_MODE")};
}

OutputConfig OutputConfig::from_env(const OutputEnvironment& environment) {
    check_mode(environment);
    return {output_dir_from(environment), "files"};
}

std::expected<std::string, std::string> OutputConfig::relocate(std::string_view generated) const {
    if (!output_dir) return std::string(generated);
    fs::path source(generated);
    fs::path name = source.filename();
    // A path ending in a slash has an empty file name, and one ending in ".." would make the
    // destination climb out of the output folder.
    if (name.empty() || name == "." || name == "..") {
        return std::unexpected("source path has no basename: " + std::string(generated));
    }
    if (auto refusal = refusal_to_move(source)) return std::unexpected(*refusal);
    std::error_code error;
    fs::create_directories(*output_dir, error);
    if (error) return std::unexpected(error.message());

    fs::path destination = *output_dir / name;
    std::error_code rename_error;
    // A rename replaces an existing file of the same name, and the copy below is told to do
    // likewise. Rename cannot cross file systems, hence the fallback, which is tried after any
    // rename error.
    fs::rename(source, destination, rename_error);
    if (rename_error) {
        std::error_code copy_error;
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, copy_error);
        // The rename's error is reported, not the copy's; the source has not been removed at this
        // point.
        if (copy_error) return std::unexpected(rename_error.message());
        std::error_code remove_error;
        // The copy is already in place, so a source that cannot be removed does not fail the call.
        // remove() returns false without an error when the file is already gone, which is logged
        // as "not found".
        if (!fs::remove(source, remove_error) || remove_error) {
            log::write(log::Level::Warn, LOG_TARGET,
                       "could not remove source after cross-device copy",
                       {{"src", source.string()},
                        {"error", remove_error ? remove_error.message() : "not found"}});
        }
    }
    // The folder may come from HOME, whose bytes were not checked, so the path is made valid UTF-8
    // before it is returned.
    return utf8::to_lossy(destination.string());
}

}  // namespace tolvane::mcp
