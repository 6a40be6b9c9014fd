// tolvane-comfyui-standin: the image server on loopback. Prints "listening on
// 127.0.0.1:PORT" once it serves and runs until its standard input closes or
// it gets SIGTERM (or SIGINT).

#include <cstdio>
#include <string_view>
#include <vector>

#include "comfyui/command_line.hpp"
#include "shared/program_stop.hpp"

int main(int argc, char** argv) {
    using namespace tolvane::standins::comfyui;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto options = parse_command_line(arguments);
    if (!options) {
        std::fprintf(stderr, "tolvane-comfyui-standin: %s\n", options.error().c_str());
        return 2;
    }

    tolvane::standins::ProgramStop stop;
    auto standin = ComfyStandin::start(std::move(*options));
    if (!standin) {
        std::fprintf(stderr, "tolvane-comfyui-standin: %s\n", standin.error().display().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>((*standin)->server().port()));
    std::fflush(stdout);

    stop.wait();
    (*standin)->stop();
    return 0;
}
