#pragma once
// The lock order of memory and GPU coordination, checked on every thread in
// development builds: the memory manager's lock is the outer lock; a pool's
// in-flight counters and the published pools are inner locks, taken inside
// it or alone, never around it. A thread that asks for the outer lock while
// it holds an inner one, or holds the outer one already, would deadlock one
// day under load; the check stops the program at once instead, naming the
// lock. Release builds compile the checks away.
//
// Threads: every mark is the calling thread's own.

#include <string_view>

namespace tolvane::gpu_coordination::lock_order {

// True when this build checks the lock order.
bool checks_enabled();

// Held for as long as the calling thread holds an inner lock.
class InnerLockHeld {
public:
    InnerLockHeld();
    ~InnerLockHeld();
    InnerLockHeld(const InnerLockHeld&) = delete;
    InnerLockHeld& operator=(const InnerLockHeld&) = delete;
};

// Held for as long as the calling thread holds the outer lock. Its
// construction is the check: it aborts with a message naming `lock` when the
// thread holds an inner lock or the outer lock already.
class OuterLockHeld {
public:
    explicit OuterLockHeld(std::string_view lock);
    ~OuterLockHeld();
    OuterLockHeld(const OuterLockHeld&) = delete;
    OuterLockHeld& operator=(const OuterLockHeld&) = delete;
};

}  // namespace tolvane::gpu_coordination::lock_order
