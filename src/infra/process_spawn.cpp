#include "infra/process_spawn.hpp"

#include <cerrno>
#include <string_view>

extern char** environ;

namespace tolvane {
namespace {

std::string_view variable_name(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

bool overridden(std::string_view inherited, const std::vector<std::string>& extra_env) {
    for (const std::string& entry : extra_env) {
        if (variable_name(entry) == variable_name(inherited)) return true;
    }
    return false;
}

}  // namespace

std::expected<pid_t, int> spawn_process(const std::vector<std::string>& argv,
                                        const posix_spawn_file_actions_t* actions,
                                        const std::vector<std::string>& extra_env) {
    if (argv.empty()) return std::unexpected(EINVAL);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    char** envp = environ;
    std::vector<char*> merged;
    if (!extra_env.empty()) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!overridden(*entry, extra_env)) merged.push_back(*entry);
        }
        for (const std::string& entry : extra_env)
            merged.push_back(const_cast<char*>(entry.c_str()));
        merged.push_back(nullptr);
        envp = merged.data();
    }
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], actions, nullptr, args.data(), envp);
    if (spawned != 0) return std::unexpected(spawned);
    return pid;
}

}  // namespace tolvane
