/*
 * Makes a fifo and frees readers blocked on opening it: a brief open of the writing end lets them
 * through to an end of file. The destructor of PipeCalls repeats this until the futures it holds
 * are ready.
 */
#include "support/named_pipe.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane::testing {

using namespace std::chrono_literals;

NamedPipe::NamedPipe(std::filesystem::path path) : m_path(std::move(path)) {
    if (::mkfifo(m_path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << m_path;
}

bool NamedPipe::still_there() const {
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a pipe counts as gone.
    return ::lstat(m_path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

void NamedPipe::release() const {
    // Without a reader the open fails at once (ENXIO) instead of waiting.
    const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
}

PipeCalls::~PipeCalls() {
    // The short wait paces the loop, and a call that opens the pipe again is freed by a later
    // round.
    const auto ended = [](const std::shared_future<void>& call) {
        return call.wait_for(10ms) == std::future_status::ready;
    };
    while (!std::all_of(m_running.begin(), m_running.end(), ended)) m_pipe.release();
}

}  // namespace tolvane::testing
