#pragma once
// A started program that the caller owns and follows: started without a shell
// (argv[0] is the program's path), every standard stream inherited, the
// process's environment plus the caller's extra variables. Dropping a handle
// never stops its process; kill() does, and so does the end of the thread
// that spawned it (process_spawn.hpp). Once an exit has been seen, the
// handle remembers its status and forgets the process id.
//
// Errors: IoError with the system's words (start, wait and kill failures).
// Threads: one owner at a time; wait() and kill() block the calling thread.

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "infra/io_error.hpp"

namespace tolvane {

// How a program ended, from waitpid's status.
class ExitStatus {
public:
    explicit ExitStatus(int wait_status) : m_wait_status(wait_status) {}

    // A normal exit with code 0.
    bool success() const;
    // "exit status: 1", or "signal: 9 (SIGKILL)" with " (core dumped)" when a core was dumped.
    std::string text() const;

private:
    int m_wait_status;
};

struct ChildSpawn {
    std::vector<std::string> argv;
    // "NAME=value" entries added to (or replacing in) the inherited environment.
    std::vector<std::string> extra_env;
};

class ChildHandle {
public:
    static std::expected<ChildHandle, IoError> spawn(const ChildSpawn& spawn);

    ChildHandle(ChildHandle&& other) noexcept;
    ChildHandle& operator=(ChildHandle&& other) noexcept;
    ChildHandle(const ChildHandle&) = delete;
    ChildHandle& operator=(const ChildHandle&) = delete;
    ~ChildHandle() = default;

    // Never blocks: nullopt while the process runs.
    std::expected<std::optional<ExitStatus>, IoError> try_wait();
    // Blocks until the exit; the remembered status at once when it was seen already.
    std::expected<ExitStatus, IoError> wait();
    // SIGKILL, then the wait for the exit; nothing to do once the exit was seen.
    std::expected<void, IoError> kill();
    // The running process's id; nullopt once its exit has been seen.
    std::optional<pid_t> id() const;

private:
    explicit ChildHandle(pid_t pid) : m_pid(pid) {}

    pid_t m_pid;
    std::optional<ExitStatus> m_status;
};

}  // namespace tolvane
