#pragma once
// Two writers released at the same instant: body(0) and body(1) each run on a
// thread of its own once both threads have started, and the call returns when
// both are done. A test loops over rounds and checks the outcome of each.

#include <functional>

namespace tolvane::testing {

void run_two_at_once(const std::function<void(int writer)>& body);

}  // namespace tolvane::testing
