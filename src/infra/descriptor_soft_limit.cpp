/*
 * Raises the soft limit under a mutex and keeps the value it replaced in atomics, which a forked
 * child reads without a lock to undo the raise. The flag is set only once a raise has succeeded;
 * until then the restore changes nothing.
 */
#include "infra/descriptor_soft_limit.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tolvane {
namespace {

// Read by a new process after fork, where no lock may be taken: written once,
// the limit before the flag.
std::atomic<rlim_t> given_soft_limit{0};
std::atomic<bool> soft_limit_raised{false};
std::mutex raising;

}  // namespace

std::size_t raise_descriptor_soft_limit(std::size_t wanted) {
    const std::lock_guard lock(raising);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const rlim_t target = std::min(static_cast<rlim_t>(wanted), limit.rlim_max);
    if (target > limit.rlim_cur) {
        rlimit raised = limit;
        raised.rlim_cur = target;
        // A later raise must not record an already raised value: after 1,024 to 4,096, going on to
        // 8,192 still keeps 1,024.
        if (!soft_limit_raised.load(std::memory_order_acquire)) {
            given_soft_limit.store(limit.rlim_cur, std::memory_order_relaxed);
        }
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            soft_limit_raised.store(true, std::memory_order_release);
            limit = raised;
        }
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

void restore_given_descriptor_limit() {
    if (!soft_limit_raised.load(std::memory_order_acquire)) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // The hard limit may have been lowered since, and a soft limit above it is refused.
    limit.rlim_cur = std::min(given_soft_limit.load(std::memory_order_relaxed), limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace tolvane
