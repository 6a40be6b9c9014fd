#pragma once
// The windowless host program run as a child of a test: its standard input is
// a pipe the test holds (closing it ends the host), its standard output is
// read line by line. A test that stops early never leaves it running.
// Threads: the test's; discard_output hands standard output to a thread.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::mcp_socket {

struct HostProcess {
    pid_t pid = -1;
    int stdin_fd = -1;
    FILE* out = nullptr;

    HostProcess() = default;
    HostProcess(HostProcess&& other) noexcept;
    HostProcess& operator=(HostProcess&&) = delete;
    ~HostProcess();

    // The next line of standard output without its newline; empty at the end.
    std::string line();
    // Reads the rest of standard output on a thread of its own, so that a host
    // printing many notifications never blocks on a full pipe.
    void discard_output();

private:
    std::thread m_drain;
};

// Starts the host on `data_dir` with any further arguments; pid stays -1
// when it could not be started.
HostProcess spawn_host(const std::filesystem::path& data_dir,
                       std::vector<std::string> arguments = {});

}  // namespace tolvane::mcp_socket
