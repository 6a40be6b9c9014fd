#pragma once
// A stand-in for the application's tool bridge in the sidecar's tests: an HTTP
// server on a Unix socket in a short temporary folder, answering what the test
// scripts and recording every request.

#include <filesystem>
#include <memory>
#include <string>

#include "support/loopback_http_server.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {

class FakeBridge {
public:
    explicit FakeBridge(LoopbackHttpServer::Handler handler)
        : m_folder(TempRoot::Short),
          m_server(std::make_unique<LoopbackHttpServer>(std::move(handler), socket_path())) {}

    // Answers every request with status and JSON body.
    static LoopbackHttpServer::Handler always(int status, std::string body) {
        return [status, body = std::move(body)](const LoopbackRequest&) {
            LoopbackReply reply;
            reply.status = status;
            reply.body = body;
            if (!body.empty()) reply.headers.emplace_back("Content-Type", "application/json");
            return reply;
        };
    }

    std::filesystem::path socket_path() const { return m_folder / "mcp.sock"; }
    std::vector<LoopbackRequest> requests() const { return m_server->requests(); }

private:
    TempDir m_folder;
    std::unique_ptr<LoopbackHttpServer> m_server;
};

}  // namespace tolvane::testing
