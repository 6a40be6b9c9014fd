// The bridge's reading of requests from the sidecar (or any process of the
// same user that finds its socket): the input is the bytes a peer sends on one
// connection, served by the real server, signed in, so that the routes read
// their bodies and queries too. Its data folders lie under a plain file, so no
// request can create or change anything: what it would write fails instead.

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "auth/token_store.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_server.hpp"
#include "mcp_socket/tool_telemetry.hpp"

namespace {

using namespace tolvane;
namespace fs = std::filesystem;

[[noreturn]] void give_up(const std::string& what) {
    std::fprintf(stderr, "bridge fuzz set-up: %s\n", what.c_str());
    std::abort();
}

class InertHost final : public mcp_socket::BridgeHost {
public:
    TextResult<void> emit_data_changed(const mcp_socket::McpDataChanged&) override { return {}; }
    project::DirtyTimestamps* dirty_timestamps() override { return nullptr; }
    bool speech_engine_ready() override { return false; }
    audio::NarrationState* narration() override { return nullptr; }
};

class Bridge {
public:
    Bridge() {
        std::string root = "/tmp/fuzz-bridge-XXXXXX";  // short: a socket path has 108 bytes
        if (::mkdtemp(root.data()) == nullptr) give_up("mkdtemp failed");
        m_root = root;
        const fs::path not_a_folder = m_root / "not-a-folder";
        std::ofstream(not_a_folder).put('\n');
        for (const char* name : {"TOLVANE_DATA_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
            ::setenv(name, (not_a_folder / "data").c_str(), 1);
        }
        const auth::AuthTokens tokens{"user-42", auth::SecretText("access"), 1,
                                      auth::SecretText("refresh"), 1};
        if (auto written = auth::write_stored_tokens(tokens, m_root / "app"); !written) {
            give_up(written.error());
        }
        mcp_socket::BridgeState state{std::make_shared<InertHost>(),
                                      std::make_shared<mcp_socket::RecentBreadcrumbsClient>(false),
                                      mcp_socket::RunRegistry(),
                                      std::make_shared<std::mutex>(),
                                      m_root / "app",
                                      &system_clock()};
        auto server =
            mcp_socket::BridgeServer::start(m_root / "run" / "mcp.sock", std::move(state));
        if (!server) give_up(server.error());
        m_server = std::move(*server);
    }

    ~Bridge() {
        m_server->stop();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Sends the bytes on a new connection, closes its sending side and reads
    // the answers until the server closes the connection.
    void exchange(const std::uint8_t* data, std::size_t size) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_server->socket_path().c_str(),
                     sizeof(address.sun_path) - 1);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            give_up("cannot connect to the bridge");
        }
        std::size_t sent = 0;
        bool sending = true;
        std::array<char, 4096> answer{};
        for (;;) {
            if (sending && sent == size) {
                ::shutdown(fd, SHUT_WR);
                sending = false;
            }
            pollfd ready{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            ::poll(&ready, 1, -1);
            if (sending && (ready.revents & POLLOUT) != 0) {
                const ssize_t wrote = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
                if (wrote > 0)
                    sent += static_cast<std::size_t>(wrote);
                else if (errno != EAGAIN)
                    sending = false;  // the server closed first
            }
            if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t got = ::recv(fd, answer.data(), answer.size(), 0);
                if (got == 0 || (got < 0 && errno != EAGAIN)) break;
            }
        }
        ::close(fd);
    }

private:
    fs::path m_root;
    std::unique_ptr<mcp_socket::BridgeServer> m_server;
};

}  // namespace

// The log and the data folder's complaints go to standard output, where
// broken requests would bury the driver's own lines (on standard error).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) give_up("cannot silence stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Bridge bridge;
    bridge.exchange(data, size);
    return 0;
}
