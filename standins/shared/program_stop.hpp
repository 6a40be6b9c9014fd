#pragma once
// How a stand-in program learns that it should stop: SIGTERM, SIGINT or the
// end of its standard input (the run command closes it). Construct it in
// main before any thread starts, so that every thread inherits the blocked
// signals and only wait() takes them.

#include <csignal>

namespace tolvane::standins {

class ProgramStop {
public:
    ProgramStop();
    // Returns once a stop signal arrived or standard input ended.
    void wait();

private:
    sigset_t m_signals;
};

}  // namespace tolvane::standins
