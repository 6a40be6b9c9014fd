// tolvane-cloud-standin: the account and cloud service on loopback. Prints
// "listening on 127.0.0.1:PORT" once it serves and runs until its standard
// input closes or it gets SIGTERM (or SIGINT).

#include <cstdio>
#include <string_view>
#include <vector>

#include "cloud/command_line.hpp"
#include "shared/program_stop.hpp"

int main(int argc, char** argv) {
    using namespace tolvane::standins::cloud;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto options = parse_command_line(arguments);
    if (!options) {
        std::fprintf(stderr, "tolvane-cloud-standin: %s\n", options.error().c_str());
        return 2;
    }

    tolvane::standins::ProgramStop stop;
    auto server = start_cloud_standin(std::move(*options));
    if (!server) {
        std::fprintf(stderr, "tolvane-cloud-standin: %s\n", server.error().display().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>((*server)->port()));
    std::fflush(stdout);

    stop.wait();
    (*server)->stop();
    return 0;
}
