/*
 * Keeps two counts per thread, of inner and outer marks, and aborts when an outer mark is made
 * while either is above 0. Inner marks are counted but not checked, so they may nest inside an
 * outer one.
 */
#include "gpu_coordination/lock_order.hpp"

#include <cstdio>
#include <cstdlib>

namespace tolvane::gpu_coordination::lock_order {
namespace {

#ifdef TOLVANE_LOCK_ORDER_CHECKS
constexpr bool CHECKS = true;
#else
constexpr bool CHECKS = false;
#endif

// Thread-local, so the counts need no lock and other threads' marks can't trip the check.
thread_local int t_inner_held = 0;
thread_local int t_outer_held = 0;

[[noreturn]] void violation(std::string_view lock, std::string_view what) {
    std::fprintf(stderr, "lock order violated: %.*s requested while %.*s\n",
                 static_cast<int>(lock.size()), lock.data(), static_cast<int>(what.size()),
                 what.data());
    // Abort runs no destructors and need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace

bool checks_enabled() {
    return CHECKS;
}

InnerLockHeld::InnerLockHeld() {
    if constexpr (CHECKS) ++t_inner_held;
}

InnerLockHeld::~InnerLockHeld() {
    if constexpr (CHECKS) --t_inner_held;
}

OuterLockHeld::OuterLockHeld(std::string_view lock) {
    if constexpr (CHECKS) {
        // To stop the program before it blocks, the mark has to be made before the outer mutex is
        // locked.
        if (t_inner_held > 0) violation(lock, "this thread holds an inner lock");
        if (t_outer_held > 0) violation(lock, "this thread holds it already");
        ++t_outer_held;
    }
}

OuterLockHeld::~OuterLockHeld() {
    if constexpr (CHECKS) --t_outer_held;
}

}  // namespace tolvane::gpu_coordination::lock_order
