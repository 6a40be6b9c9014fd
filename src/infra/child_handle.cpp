/*
 * Starts a program and follows it by process id until waitpid reports its exit. try_wait() and
 * wait() store that status in m_status, and later calls look there before using the id, because
 * the system may give a reaped id to another process. kill() ends through wait(), so a killed
 * child is reaped too.
 */
#include "infra/child_handle.hpp"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "infra/process_spawn.hpp"

namespace tolvane {
namespace {

// A moved-from handle names no process; -1 must never reach waitpid or kill,
// where it would mean every child or every process.
IoError no_process() {
    return IoError::custom(IoErrorKind::InvalidInput, "the handle names no process");
}

}  // namespace

bool ExitStatus::success() const {
    return WIFEXITED(m_wait_status) && WEXITSTATUS(m_wait_status) == 0;
}

std::string ExitStatus::text() const {
    if (WIFEXITED(m_wait_status)) return fmt::format("exit status: {}", WEXITSTATUS(m_wait_status));
    // Without WUNTRACED or WCONTINUED, waitpid reports only exits and deaths by signal, so a
    // status that is no exit carries a terminating signal.
    const int signal = WTERMSIG(m_wait_status);
    std::string text = fmt::format("signal: {}", signal);
    // The lookup gives null for a number without a known name; the text then keeps the number
    // alone.
    if (const char* name = ::sigabbrev_np(signal)) text += fmt::format(" (SIG{})", name);
    if (WCOREDUMP(m_wait_status)) text += " (core dumped)";
    return text;
}

std::expected<ChildHandle, IoError> ChildHandle::spawn(const ChildSpawn& spawn) {
    auto pid = spawn_process(spawn.argv, nullptr, spawn.extra_env);
    if (!pid) return std::unexpected(IoError::from_os(pid.error()));
    return ChildHandle(*pid);
}

ChildHandle::ChildHandle(ChildHandle&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_status(other.m_status) {}

ChildHandle& ChildHandle::operator=(ChildHandle&& other) noexcept {
    m_pid = std::exchange(other.m_pid, -1);
    m_status = other.m_status;
    return *this;
}

std::expected<std::optional<ExitStatus>, IoError> ChildHandle::try_wait() {
    if (m_status) return m_status;
    if (m_pid <= 0) return std::unexpected(no_process());
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(m_pid, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended < 0) return std::unexpected(IoError::from_errno());
    // With WNOHANG, 0 means that the child exists but has not ended yet.
    if (ended == 0) return std::nullopt;
    m_status.emplace(status);
    return m_status;
}

std::expected<ExitStatus, IoError> ChildHandle::wait() {
    if (m_status) return *m_status;
    if (m_pid <= 0) return std::unexpected(no_process());
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(IoError::from_errno());
    }
    m_status.emplace(status);
    return *m_status;
}

std::expected<void, IoError> ChildHandle::kill() {
    if (m_status) return {};
    if (m_pid <= 0) return std::unexpected(no_process());
    if (::kill(m_pid, SIGKILL) != 0) return std::unexpected(IoError::from_errno());
    // A child that ended but was not yet waited for still accepts the signal, so the status stored
    // here can be a normal exit.
    auto ended = wait();
    if (!ended) return std::unexpected(ended.error());
    return {};
}

std::optional<pid_t> ChildHandle::id() const {
    if (m_status || m_pid <= 0) return std::nullopt;
    return m_pid;
}

}  // namespace tolvane
