#include "infra/process_spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "infra/descriptor_soft_limit.hpp"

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

// Blocks every signal on the calling thread for its life, so that no handler
// of this program runs in the new process before its exec.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &m_previous);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

    const sigset_t& previous() const { return m_previous; }

private:
    sigset_t m_previous{};
};

bool apply(const SpawnFileActions::Action& action) {
    if (action.from >= 0) return ::dup2(action.from, action.fd) >= 0;
    const int opened = ::open(action.path.c_str(), action.flags, 0);
    if (opened < 0) return false;
    if (opened == action.fd) return true;
    const bool moved = ::dup2(opened, action.fd) >= 0;
    ::close(opened);
    return moved;
}

// The new process between fork and exec: only async-signal-safe calls. A
// failure writes its errno to `report` (close-on-exec, so an exec that
// succeeds closes it unwritten).
[[noreturn]] void become_program(char* const* args, char* const* envp,
                                 const SpawnFileActions* actions, const sigset_t& mask,
                                 pid_t parent, int report) {
    // The handlers are this program's code: back to the defaults. Ignored
    // signals stay ignored, as exec keeps them.
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
            current.sa_handler != SIG_DFL) {
            ::signal(number, SIG_DFL);
        }
    }
    // The program runs with the descriptor limit this process was given, not
    // the one it raised for itself.
    restore_given_descriptor_limit();
    int error = 0;
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) error = errno;
    // The parent may have died before the signal was asked for.
    if (error == 0 && ::getppid() != parent) ::_exit(127);
    if (error == 0 && actions != nullptr) {
        for (const SpawnFileActions::Action& action : actions->actions()) {
            if (!apply(action)) {
                error = errno;
                break;
            }
        }
    }
    if (error == 0) {
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        ::execve(args[0], args, envp);
        error = errno;
    }
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The errno the new process reported, or 0 once its exec closed the pipe.
int read_start_error(int report) {
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

void SpawnFileActions::add_open(int fd, std::string path, int flags) {
    m_actions.push_back({.fd = fd, .from = -1, .path = std::move(path), .flags = flags});
}

void SpawnFileActions::add_dup2(int from, int to) {
    m_actions.push_back({.fd = to, .from = from, .path = {}, .flags = 0});
}

std::expected<pid_t, int> spawn_process(const std::vector<std::string>& argv,
                                        const SpawnFileActions* actions,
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

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(errno);
    const pid_t parent = ::getpid();
    pid_t pid = 0;
    int fork_error = 0;
    {
        const SignalsBlocked blocked;
        pid = ::fork();
        fork_error = errno;
        if (pid == 0) {
            ::close(report[0]);
            become_program(args.data(), envp, actions, blocked.previous(), parent, report[1]);
        }
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return std::unexpected(fork_error);
    }
    const int start_error = read_start_error(report[0]);
    ::close(report[0]);
    if (start_error == 0) return pid;
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(start_error);
}

}  // namespace tolvane
