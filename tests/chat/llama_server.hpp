#pragma once
// The llama-server program of the dependency prefix, serving the chain model
// (tests/local_llm/chain_model.hpp) on a free loopback port with a small
// context, for the streamed replies of a real OpenAI-compatible endpoint. It
// is ready once /health answers 200; its output goes to a log file that a
// failing start prints. It asks for an API key, so a request that reaches it
// without the right bearer token is refused with 401. Stopped with SIGTERM
// when the object dies.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/temp_dir.hpp"

namespace tolvane::chat::testing {

struct LlamaServerOptions {
    // Tokens of context; above the model's trained 256 the model's own figure is overridden.
    std::uint32_t context = 256;
    // Tokens one reply may generate; none: until the context is full.
    std::optional<std::uint32_t> max_tokens;
};

class LlamaServer {
public:
    // The name the server lists the model under at /v1/models.
    static constexpr std::string_view MODEL = "chain";
    static constexpr std::string_view API_KEY = "sk-chain";

    // Fails the calling test when the server does not come up; `ready()` then says so.
    explicit LlamaServer(LlamaServerOptions options = {});
    ~LlamaServer();
    LlamaServer(const LlamaServer&) = delete;
    LlamaServer& operator=(const LlamaServer&) = delete;

    bool ready() const { return m_ready; }
    // "http://127.0.0.1:<port>/v1".
    std::string base_url() const;

private:
    bool wait_for_health();

    tolvane::testing::TempDir m_folder;
    unsigned short m_port = 0;
    pid_t m_pid = -1;
    bool m_ready = false;
};

}  // namespace tolvane::chat::testing
