#include "imagegen/poster_frame.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

extern char** environ;

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

// Reads the pipe to its end, keeping the last FFMPEG_ERROR_TAIL bytes.
std::string read_tail(int fd) {
    std::string tail;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        tail.append(buffer, static_cast<std::size_t>(got));
        if (tail.size() > 2 * FFMPEG_ERROR_TAIL) tail.erase(0, tail.size() - FFMPEG_ERROR_TAIL);
    }
    if (tail.size() > FFMPEG_ERROR_TAIL) tail.erase(0, tail.size() - FFMPEG_ERROR_TAIL);
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
    return tail;
}

}  // namespace

fs::path ffmpeg_sidecar_path() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (error ? fs::current_path(error) : self.parent_path()) / "tolvane-ffmpeg";
}

TextResult<void> extract_poster_frame(const fs::path& ffmpeg, const fs::path& clip,
                                      const fs::path& poster) {
    std::error_code error;
    if (!fs::is_regular_file(ffmpeg, error) || ::access(ffmpeg.c_str(), X_OK) != 0)
        return std::unexpected(fmt::format("ffmpeg sidecar not found: {}", ffmpeg.string()));

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return std::unexpected(fmt::format("could not start ffmpeg: {}", std::strerror(errno)));
    Fd read_end(pipe_fds[0]);
    Fd write_end(pipe_fds[1]);
    SpawnActions spawn;
    posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&spawn.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, write_end.fd, STDERR_FILENO);

    // Absolute paths, so a name beginning with "-" never reads as an option.
    std::vector<std::string> argv = {ffmpeg.string(),
                                     "-y",
                                     "-loglevel",
                                     "error",
                                     "-i",
                                     fs::absolute(clip, error).string(),
                                     "-map",
                                     "0:v:0",
                                     "-frames:v",
                                     "1",
                                     "-q:v",
                                     "3",
                                     fs::absolute(poster, error).string()};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], &spawn.actions, nullptr, args.data(), environ);
    if (spawned != 0)
        return std::unexpected(fmt::format("could not start ffmpeg: {}", std::strerror(spawned)));
    write_end.close();

    const std::string output = read_tail(read_end.fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return std::unexpected(
                fmt::format("could not wait for ffmpeg: {}", std::strerror(errno)));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    if (WIFEXITED(status))
        return std::unexpected(
            fmt::format("ffmpeg exited with status {}: {}", WEXITSTATUS(status), output));
    return std::unexpected(
        fmt::format("ffmpeg ended without a status (signal {}): {}", WTERMSIG(status), output));
}

}  // namespace tolvane::imagegen
