#pragma once
// The one place that starts a program: posix_spawn of `argv[0]` (a path, no
// shell, no PATH lookup) with `argv`, the caller's file actions (nullptr:
// every stream inherited) and the process's environment plus `extra_env`
// ("NAME=value" entries; a name given there replaces the inherited one).
//
// Errors: the errno of the failed start (an empty argv is EINVAL).
// Threads: any.

#include <spawn.h>
#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace tolvane {

// posix_spawn's file actions, destroyed with the object.
class SpawnFileActions {
public:
    SpawnFileActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnFileActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

std::expected<pid_t, int> spawn_process(const std::vector<std::string>& argv,
                                        const posix_spawn_file_actions_t* actions,
                                        const std::vector<std::string>& extra_env = {});

}  // namespace tolvane
