// tolvane-cloud-standin: the account and cloud service on loopback. Prints
// "listening on 127.0.0.1:PORT" once it serves and runs until its standard
// input closes or it gets SIGTERM (or SIGINT).

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "cloud/command_line.hpp"

namespace {

// Turns the end of standard input into the same signal a stop by SIGTERM is.
void watch_stdin() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    ::kill(::getpid(), SIGTERM);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvane::standins::cloud;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto options = parse_command_line(arguments);
    if (!options) {
        std::fprintf(stderr, "tolvane-cloud-standin: %s\n", options.error().c_str());
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // only sigwait below takes the signals.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto server = start_cloud_standin(std::move(*options));
    if (!server) {
        std::fprintf(stderr, "tolvane-cloud-standin: %s\n", server.error().display().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>((*server)->port()));
    std::fflush(stdout);

    std::thread(watch_stdin).detach();
    int received = 0;
    sigwait(&stop_signals, &received);
    (*server)->stop();
    return 0;
}
