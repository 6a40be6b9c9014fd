#include "shell/package_installer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "infra/log.hpp"

extern char** environ;

namespace tolvane::shell {
namespace {

// Enough of the installer's output to name what went wrong.
constexpr std::size_t OUTPUT_TAIL_SIZE = 4096;

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

struct Finished {
    int status = 0;
    std::string output_tail;
};

// Standard output and error go to one pipe; standard input reads nothing.
TextResult<Finished> run(const std::vector<std::string>& argv) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return std::unexpected(
            fmt::format("could not start the package installer: {}", std::strerror(errno)));
    }
    Fd read_end{pipe_fds[0]};
    Fd write_end{pipe_fds[1]};
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, write_end.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, write_end.fd, STDERR_FILENO);

    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], &spawn.actions, nullptr, args.data(), environ);
    if (spawned != 0) {
        return std::unexpected(
            fmt::format("could not start the package installer: {}", std::strerror(spawned)));
    }
    ::close(write_end.fd);
    write_end.fd = -1;

    Finished finished;
    char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(read_end.fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        finished.output_tail.append(buffer, static_cast<std::size_t>(read));
        if (finished.output_tail.size() > 2 * OUTPUT_TAIL_SIZE) {
            finished.output_tail.erase(0, finished.output_tail.size() - OUTPUT_TAIL_SIZE);
        }
    }
    while (::waitpid(pid, &finished.status, 0) < 0) {
        if (errno != EINTR) {
            return std::unexpected(
                fmt::format("could not wait for the package installer: {}", std::strerror(errno)));
        }
    }
    return finished;
}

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
    if (path == nullptr || name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view folders(path);
    for (;;) {
        const std::size_t colon = folders.find(':');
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
    if (!package.is_absolute() || !std::filesystem::is_regular_file(package, error)) {
        return std::unexpected(
            fmt::format("the update package {} is not an existing file", package.string()));
    }
    const std::vector<std::string> argv{prompt.string(), apt_get.string(), "install", "-y",
                                        package.string()};
    log::info("updater", "installing {} through {}", package.filename().string(), prompt.string());
    const Finished finished = TRY(run(argv));
    if (WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == 0) return {};
    log::warn("updater", "the package installer failed; its output ends: {}", finished.output_tail);
    if (WIFSIGNALED(finished.status)) {
        return std::unexpected(fmt::format("the package installer was stopped by signal {}",
                                           WTERMSIG(finished.status)));
    }
    const std::string line = last_line(finished.output_tail);
    return std::unexpected(fmt::format("the package installer failed with exit code {}{}{}",
                                       WEXITSTATUS(finished.status), line.empty() ? "" : ": ",
                                       line));
}

}  // namespace tolvane::shell
