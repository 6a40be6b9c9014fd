#include "shared/program_stop.hpp"

#include <pthread.h>
#include <unistd.h>

#include <thread>

namespace tolvane::standins {

namespace {

// Turns the end of standard input into the same signal a stop by SIGTERM is.
void watch_stdin() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    ::kill(::getpid(), SIGTERM);
}

}  // namespace

ProgramStop::ProgramStop() {
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGTERM);
    sigaddset(&m_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
}

void ProgramStop::wait() {
    std::thread(watch_stdin).detach();
    int received = 0;
    sigwait(&m_signals, &received);
}

}  // namespace tolvane::standins
