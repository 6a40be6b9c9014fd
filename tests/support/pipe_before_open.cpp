/*
 * Replaces a chosen file with a named pipe just as this process opens it. The constructor arms a
 * single process-wide swap, the open() below offers each path to swap_if_target, and the first
 * exact match performs the swap before the real open goes on. A mutex guards the waiting swap, and
 * atomics carry its state to readers without the lock.
 */
#include "support/pipe_before_open.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <optional>
#include <string>

namespace tolvane::testing {
namespace {

struct Swap {
    std::string target;
    std::filesystem::path pipe;
};

std::mutex swap_mutex;
std::optional<Swap> waiting_swap;
std::atomic<bool> swap_waits{false};
std::atomic<bool> swap_done{false};

void swap_if_target(const char* path) {
    // Opens made while nothing is armed leave here without taking the lock.
    if (!swap_waits.load()) return;
    std::lock_guard lock(swap_mutex);
    // Paths are compared as text, so another spelling of the same file does not match.
    if (!waiting_swap || waiting_swap->target != path) return;
    // Renaming a second link over the target replaces it in one step and leaves the pipe's own
    // name in place.
    const std::filesystem::path staging = waiting_swap->target + ".swapping";
    if (::link(waiting_swap->pipe.c_str(), staging.c_str()) != 0 ||
        ::rename(staging.c_str(), path) != 0) {
        ADD_FAILURE() << "could not put the pipe at " << path;
    }
    waiting_swap.reset();
    swap_waits = false;
    swap_done = true;
}

}  // namespace

PipeBeforeOpen::PipeBeforeOpen(std::filesystem::path target, std::filesystem::path pipe) {
    std::lock_guard lock(swap_mutex);
    waiting_swap = Swap{target.native(), std::move(pipe)};
    swap_done = false;
    swap_waits = true;
}

PipeBeforeOpen::~PipeBeforeOpen() {
    std::lock_guard lock(swap_mutex);
    waiting_swap.reset();
    swap_waits = false;
}

bool PipeBeforeOpen::swapped() const {
    return swap_done.load();
}

}  // namespace tolvane::testing

// Takes the place of the C library's open() in the test program; openat is
// the same call with the current folder as the base.
extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // O_TMPFILE spans several bits, one shared with O_DIRECTORY, so all must match before a mode
    // argument is read.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    tolvane::testing::swap_if_target(path);
    return ::openat(AT_FDCWD, path, flags, mode);
}
