#pragma once
// Whether the test command runs the program only to see that it still runs
// (bench/run_once.sh sets TOLVANE_BENCH_ONCE), and how many whole runs a
// benchmark makes then: one instead of its own figure.

#include <cstdlib>

namespace tolvane::bench {

inline bool running_once() {
    return std::getenv("TOLVANE_BENCH_ONCE") != nullptr;
}

inline int whole_runs_or_once(int runs) {
    return running_once() ? 1 : runs;
}

}  // namespace tolvane::bench
