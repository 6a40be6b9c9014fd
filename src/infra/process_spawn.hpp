#pragma once
// The one place that starts a program: fork and exec of `argv[0]` (a path, no
// shell, no PATH lookup) with `argv`, the caller's file actions (nullptr:
// every stream inherited) and the process's environment plus `extra_env`
// ("NAME=value" entries; a name given there replaces the inherited one),
// under the descriptor limit the process was given (descriptor_soft_limit.hpp).
//
// The program is killed (SIGKILL) when the thread that started it ends, and so
// when this process dies however it dies: nothing it started runs on without
// it. A program that must outlive its call is started from a thread that
// outlives the program (the runtime's pools and the main thread do).
//
// Errors: the errno of the failed start, the exec's included (an empty argv is
// EINVAL). Threads: any.

#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace tolvane {

// What the new process does with its descriptors before the program runs, in
// the order given.
class SpawnFileActions {
public:
    // Opens `path` with `flags` (mode 0) as descriptor `fd`.
    void add_open(int fd, std::string path, int flags);
    // Makes `to` a copy of `from`.
    void add_dup2(int from, int to);

    struct Action {
        int fd = -1;
        int from = -1;  // -1: an open of `path`
        std::string path;
        int flags = 0;
    };
    const std::vector<Action>& actions() const { return m_actions; }

private:
    std::vector<Action> m_actions;
};

std::expected<pid_t, int> spawn_process(const std::vector<std::string>& argv,
                                        const SpawnFileActions* actions,
                                        const std::vector<std::string>& extra_env = {});

}  // namespace tolvane
