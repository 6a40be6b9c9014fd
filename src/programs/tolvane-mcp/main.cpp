// tolvane-mcp: the tool-server sidecar. It speaks MCP on standard input and
// output, one JSON-RPC message a line, and forwards tool calls to the running
// application over its Unix socket. Log lines go to standard error only.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "infra/clock.hpp"
#include "infra/log.hpp"
#include "infra/log_filter.hpp"
#include "infra/log_pipeline.hpp"
#include "programs/tolvane-mcp/line_reader.hpp"
#include "programs/tolvane-mcp/mcp_session.hpp"
#include "programs/tolvane-mcp/sidecar.hpp"
#include "programs/tolvane-mcp/sidecar_config.hpp"

namespace {

using namespace tolvane;

void log_to_standard_error() {
    auto pipeline =
        std::make_shared<log::LogPipeline>(log::LogFilter::parse("info").filter, system_clock());
    pipeline->add_console(stderr, log::Colour::Off);
    log::install_pipeline(std::move(pipeline));
}

bool write_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tolvane-mcp %s\n", TOLVANE_VERSION);
        return 0;
    }
    // A host that goes away must not kill the sidecar mid-write: the failed
    // write ends the session instead.
    std::signal(SIGPIPE, SIG_IGN);
    log_to_standard_error();

    mcp::SidecarConfig config = mcp::SidecarConfig::from(mcp::SidecarEnvironment::from_process());
    log::write(log::Level::Info, "mcp", "tolvane-mcp starting",
               {{"socket", config.socket_path.string()},
                {"default_voice", config.default_voice},
                {"output_dir", config.output.output_dir ? config.output.output_dir->string()
                                                        : std::string("none")},
                {"output_mode", config.output.mode}});

    auto client = std::make_shared<mcp::UdsClient>(config.socket_path);
    mcp::Sidecar sidecar(client, config.default_voice,
                         std::make_shared<const mcp::OutputConfig>(config.output));
    mcp::LineReader input(STDIN_FILENO);
    mcp::McpSession session(
        sidecar, [&input] { return input.next(); }, write_line);

    auto host = session.handshake();
    if (!host) {
        std::fprintf(stderr, "Error: %s\n", host.error().c_str());
        return 1;
    }
    if (*host) {
        client->set_client_info(**host);
        log::write(log::Level::Info, "mcp", "mcp client connected",
                   {{"client_name", (*host)->name}, {"client_version", (*host)->version}});
    }
    if (session.serve() == mcp::DrainOutcome::TimedOut) {
        // Requests past the drain limit are abandoned, not waited for.
        std::fflush(stderr);
        std::_Exit(0);
    }
    return 0;
}
