/*
 * Finds the two programs by walking PATH, then runs one through the other as a child process and
 * turns its wait status into success or an error text. find() must succeed first, since install()
 * uses the two paths it filled in. Only the tail of the child's output is kept, and its last line
 * ends up in the error for a non-zero exit.
 */
#include "shell/package_installer.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "infra/child_process.hpp"
#include "infra/log.hpp"

namespace tolvane::shell {
namespace {

// Enough of the installer's output to name what went wrong.
constexpr std::size_t OUTPUT_TAIL_SIZE = 4096;

// Standard output and error go to one pipe; standard input reads nothing.
TextResult<ChildEnd> run(std::vector<std::string> argv) {
    auto ended = run_child_process({.argv = std::move(argv),
                                    .standard_output = ChildOutput::Collect,
                                    .tail_bytes = OUTPUT_TAIL_SIZE});
    if (ended) return std::move(*ended);
    // An error here means the child could not be started or waited for; an installer that ran and
    // failed still comes back as a ChildEnd, and install() judges its status.
    const bool starting = ended.error().stage == ChildProcessError::Stage::Start;
    return std::unexpected(fmt::format("could not {} the package installer: {}",
                                       starting ? "start" : "wait for", ended.error().reason));
}

// Trailing line ends and spaces go first, or output ending in a newline would give an empty last
// line. "one\ntwo\n" is cut to "one\ntwo" and gives "two"; blank output gives "".
std::string last_line(std::string_view output) {
    while (!output.empty() &&
           (output.back() == '\n' || output.back() == '\r' || output.back() == ' ')) {
        output.remove_suffix(1);
    }
    const std::size_t start = output.find_last_of('\n');
    return std::string(start == std::string_view::npos ? output : output.substr(start + 1));
}

}  // namespace

std::optional<std::filesystem::path> find_program_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    // A name with a slash is a path rather than a name to look up, and joined to a folder it could
    // lead out of that folder.
    if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view folders(path);
    for (;;) {
        const std::size_t colon = folders.find(':');
        // Without a colon left, substr takes the whole rest, so the last folder is tested before
        // the search gives up. "/usr/bin:/bin" yields "/usr/bin", then "/bin".
        const std::string_view folder = folders.substr(0, colon);
        // An empty or relative entry would name a program by the current folder.
        if (folder.starts_with('/')) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code error;
            if (std::filesystem::is_regular_file(candidate, error) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) return std::nullopt;
        folders.remove_prefix(colon + 1);
    }
}

TextResult<PackageInstaller> PackageInstaller::find() {
    PackageInstaller installer;
    // The slots point into the local installer, which is returned only when both are filled; the
    // first program missing ends the search.
    for (auto [name, slot] :
         {std::pair{"pkexec", &installer.prompt}, std::pair{"apt-get", &installer.apt_get}}) {
        std::optional<std::filesystem::path> found = find_program_on_path(name);
        if (!found) {
            return std::unexpected(
                fmt::format("the package installer cannot run: `{}` was not found on PATH", name));
        }
        *slot = std::move(*found);
    }
    return installer;
}

TextResult<void> PackageInstaller::install(const std::filesystem::path& package) const {
    std::error_code error;
    // An absolute path starts with a slash, so apt-get reads the argument as a file, neither as an
    // option nor as the name of a package in its repositories.
    if (!package.is_absolute() || !std::filesystem::is_regular_file(package, error)) {
        return std::unexpected(
            fmt::format("the update package {} is not an existing file", package.string()));
    }
    const std::vector<std::string> argv{prompt.string(), apt_get.string(), "install", "-y",
                                        package.string()};
    log::info("updater", "installing {} through {}", package.filename().string(), prompt.string());
    const ChildEnd finished = TRY(run(argv));
    if (WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == 0) return {};
    log::warn("updater", "the package installer failed; its output ends: {}", finished.output_tail);
    if (WIFSIGNALED(finished.status)) {
        return std::unexpected(fmt::format("the package installer was stopped by signal {}",
                                           WTERMSIG(finished.status)));
    }
    // Exit status 100 with a last line "E: broken" reads "failed with exit code 100: E: broken";
    // with no output the colon is left out too.
    const std::string line = last_line(finished.output_tail);
    return std::unexpected(fmt::format("the package installer failed with exit code {}{}{}",
                                       WEXITSTATUS(finished.status), line.empty() ? "" : ": ",
                                       line));
}

}  // namespace tolvane::shell
