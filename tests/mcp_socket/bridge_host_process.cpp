/*
 * Starts the bridge host as a child process with its stdin and stdout on pipes, and ends it with
 * the owning object. A caller reads the lines it needs first and then hands the remaining output
 * to a background reader.
 */
#include "bridge_host_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

extern char** environ;

namespace tolvane::mcp_socket {

// Leaves the source with -1 and null, so its destructor neither kills the process nor closes the
// pipes.
HostProcess::HostProcess(HostProcess&& other) noexcept
    : pid(std::exchange(other.pid, -1)),
      stdin_fd(std::exchange(other.stdin_fd, -1)),
      out(std::exchange(other.out, nullptr)),
      m_drain(std::move(other.m_drain)) {}

// Killing comes first: it ends the output the reader waits on, so the join returns, and only then
// may the stream be closed.
HostProcess::~HostProcess() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // The host has ended, so the reader has seen the end of its output.
    if (m_drain.joinable()) m_drain.join();
    if (stdin_fd >= 0) ::close(stdin_fd);
    if (out != nullptr) std::fclose(out);
}

// Gives an empty string both for a blank line and at the end of output.
std::string HostProcess::line() {
    char buffer[4096];
    if (std::fgets(buffer, sizeof(buffer), out) == nullptr) return {};
    std::string text(buffer);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The thread keeps this object's address, so call it only once the object has reached its final
// place.
void HostProcess::discard_output() {
    m_drain = std::thread([this] {
        while (!line().empty()) {
        }
    });
}

HostProcess spawn_host(const std::filesystem::path& data_dir, std::vector<std::string> arguments) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // If the child kept this write end, its stdin would never reach end of file.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = TOLVANE_BRIDGE_HOST;
    arguments.insert(arguments.begin(), {program, "--data-dir", data_dir.string()});
    // These pointers refer into arguments, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    HostProcess host;
    EXPECT_EQ(::posix_spawn(&host.pid, program.c_str(), &actions, nullptr, argv.data(), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    host.stdin_fd = in[1];
    host.out = ::fdopen(out[0], "r");
    return host;
}

}  // namespace tolvane::mcp_socket
