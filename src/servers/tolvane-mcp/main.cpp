// tolvane-mcp: the tool-server sidecar. It speaks MCP on standard input and
// output, one JSON-RPC message a line, and forwards tool calls to the running
// application over its Unix socket.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tolvane-mcp %s\n", TOLVANE_VERSION);
        return 0;
    }
    // Until the protocol handler lands, drain the host's messages so that it
    // sees an orderly exit at end of input.
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
