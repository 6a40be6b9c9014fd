/*
 * Starts two threads that meet at a latch, whose declaration before the jthreads keeps it alive
 * until both join.
 */
#include "support/two_at_once.hpp"

#include <latch>
#include <thread>

namespace tolvane::testing {

void run_two_at_once(const std::function<void(int writer)>& body) {
    std::latch start(2);
    auto run = [&](int writer) {
        start.arrive_and_wait();
        body(writer);
    };
    std::jthread first(run, 0);
    std::jthread second(run, 1);
}

}  // namespace tolvane::testing
