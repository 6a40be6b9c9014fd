/*
 * Runs a llama-server child process for the lifetime of one object. The constructor builds the
 * argument list, spawns the program with its output sent to a log in the object's temporary
 * folder, and then polls the health endpoint; the outcome of that polling is what `ready()`
 * reports. `m_pid` ties the steps together: a value of 0 or more is a child that still has to be
 * signalled and reaped, and -1 means there is none, so whichever step learns that the child is
 * gone resets it.
 */
#include "llama_server.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "infra/http/http_client.hpp"
#include "local_llm/chain_model.hpp"
#include "support/loopback_http_server.hpp"

// POSIX leaves this declaration to the program; it hands the test's own environment on to the
// child.
extern char** environ;

namespace tolvane::chat::testing {
namespace {

using namespace std::chrono_literals;

// Loading the tiny model takes well under a second; a slow, busy machine gets room.
constexpr auto START_LIMIT = 60s;

}  // namespace

LlamaServer::LlamaServer(LlamaServerOptions options)
    : m_port(tolvane::testing::LoopbackHttpServer::unused_port()) {
    // The log's folder is a member, so it outlives the destructor's body, where the child is
    // reaped.
    const std::string log = (m_folder / "llama-server.log").string();
    std::vector<std::string> arguments = {TOLVANE_LLAMA_SERVER_PATH,
                                          "--model",
                                          local_llm::testing::chain_model_path().string(),
                                          "--alias",
                                          std::string(MODEL),
                                          "--api-key",
                                          std::string(API_KEY),
                                          "--host",
                                          "127.0.0.1",
                                          "--port",
                                          std::to_string(m_port),
                                          "--ctx-size",
                                          std::to_string(options.context),
                                          "--parallel",
                                          "1",
                                          "--threads",
                                          "2",
                                          "--no-webui"};
    // A context of 256 or less adds nothing; 1024 adds `llama.context_length=int:1024`.
    constexpr std::uint32_t TRAINED_CONTEXT = 256;
    if (options.context > TRAINED_CONTEXT) {
        arguments.insert(arguments.end(), {"--override-kv", "llama.context_length=int:" +
                                                                std::to_string(options.context)});
    }
    if (options.max_tokens) {
        arguments.insert(arguments.end(), {"--n-predict", std::to_string(*options.max_tokens)});
    }
    // The pointers lead into the strings of `arguments`, so that vector must not change after this
    // loop. The closing null pointer marks the end of the list for `posix_spawn`.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added: standard output has to be on the log already
    // for standard error to follow it there.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned =
        posix_spawn(&m_pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Keeps the destructor from signalling a process that never started.
        m_pid = -1;
        ADD_FAILURE() << "llama-server could not be started: " << TOLVANE_LLAMA_SERVER_PATH;
        return;
    }
    m_ready = wait_for_health();
    if (!m_ready) {
        ADD_FAILURE() << "llama-server did not become healthy; its log:\n"
                      << tolvane::testing::read_file(log);
    }
}

LlamaServer::~LlamaServer() {
    if (m_pid < 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

std::string LlamaServer::base_url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/v1";
}

bool LlamaServer::wait_for_health() {
    const http::HttpClient client;
    const http::Request health{.url = "http://127.0.0.1:" + std::to_string(m_port) + "/health",
                               .connect_timeout = 1s,
                               .timeout = 2s};
    const auto deadline = std::chrono::steady_clock::now() + START_LIMIT;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this gives 0 while the child runs and its id once it has exited. That call
        // also reaps it, so the id is forgotten at once: the system may give it to another
        // process, which the destructor would then signal.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        // 503 while the model loads, a refused connection before the port is bound.
        const auto answer = client.send(health);
        if (answer && answer->status == 200) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace tolvane::chat::testing
