// tolvane-chat-host-standin: the chat host on loopback, alone or beside an
// image server on the same port. Prints "listening on 127.0.0.1:PORT" once it
// serves and runs until its standard input closes or it gets SIGTERM (or SIGINT).

#include <cstdio>
#include <string_view>
#include <vector>

#include "chat_host/command_line.hpp"
#include "chat_host/host_pool.hpp"
#include "shared/program_stop.hpp"

int main(int argc, char** argv) {
    using namespace tolvane::standins::chat_host;
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto options = parse_command_line(arguments);
    if (!options) {
        std::fprintf(stderr, "tolvane-chat-host-standin: %s\n", options.error().c_str());
        return 2;
    }

    tolvane::standins::ProgramStop stop;
    std::unique_ptr<HostPool> pool;
    std::unique_ptr<ChatHost> alone;
    tolvane::Result<void> started;
    if (options->with_comfyui) {
        HostPoolOptions pool_options;
        pool_options.comfy.port = options->chat.port;
        pool_options.chat = std::move(options->chat);
        auto running = HostPool::start(std::move(pool_options));
        if (running)
            pool = std::move(*running);
        else
            started = std::unexpected(running.error());
    } else {
        auto running = ChatHost::start(std::move(options->chat));
        if (running)
            alone = std::move(*running);
        else
            started = std::unexpected(running.error());
    }
    if (!started) {
        std::fprintf(stderr, "tolvane-chat-host-standin: %s\n", started.error().display().c_str());
        return 1;
    }
    ChatHost& host = pool ? pool->chat() : *alone;
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(host.server().port()));
    std::fflush(stdout);

    stop.wait();
    if (pool) pool->stop();
    if (alone) alone->stop();
    return 0;
}
