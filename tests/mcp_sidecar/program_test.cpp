// The tolvane-mcp program itself, on real pipes: what goes where, its exit
// status, and a host that vanishes before reading its answer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

extern char** environ;

namespace {

// The raw string cannot hold an escaped feed, so the "\n" that ends the message is joined on as an
// ordinary literal.
std::string initialize_request() {
    return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
           "\n";
}

struct Finished {
    int status = 0;  // as waitpid reports it
    std::string out;
    std::string err;
};

// Reads until every writing end of the pipe is closed, then closes its own end. A writing end left
// open in this process would keep it waiting forever.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return text;
}

// Runs the sidecar with `input` on standard input (then closed). With
// `close_output` its standard output is a pipe nobody reads any more.
Finished run_sidecar(const std::string& input, bool close_output) {
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so the pipe ends are first copied onto 0, 1
    // and 2 and the originals closed afterwards.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child must not keep in[1]: holding a writing end of its own input, it would never see
    // that input end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::string program = TOLVANE_MCP_PROGRAM;
    // Nothing listens at this path, so tool calls get the not_running error. It is also the
    // child's whole environment, so settings of the machine running the test do not reach it.
    std::string socket = "TOLVANE_MCP_BASE_PATH=/nonexistent/mcp.sock";
    std::vector<char*> argv = {program.data(), nullptr};
    std::vector<char*> env = {socket.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Closed before any input is sent, so the reader is certain to be gone by the time the sidecar
    // answers.
    if (close_output) ::close(out[0]);
    // The test itself must survive writing to a sidecar that already left.
    ::signal(SIGPIPE, SIG_IGN);
    (void)::write(in[1], input.data(), input.size());
    ::close(in[1]);
    Finished finished;
    if (!close_output) finished.out = drain(out[0]);
    finished.err = drain(err[0]);
    ::waitpid(pid, &finished.status, 0);
    return finished;
}

// Two requests must give exactly two lines, each ending in a feed and each parsing as a JSON-RPC
// message; the startup notice belongs on standard error.
TEST(Program, StandardOutputCarriesOnlyMessagesAndAClosedInputEndsWithZero) {
    Finished run = run_sidecar(
        initialize_request() +
            R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_health"}})"
            "\n",
        false);
    // WEXITSTATUS has a meaning only after a normal exit, hence the fatal check first.
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    std::size_t lines = 0;
    for (std::size_t start = 0; start < run.out.size();) {
        std::size_t end = run.out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        auto message = nlohmann::json::parse(run.out.substr(start, end - start));
        EXPECT_EQ(message["jsonrpc"], "2.0");
        start = end + 1;
        ++lines;
    }
    EXPECT_EQ(lines, 2U);
    EXPECT_NE(run.out.find(R"("error_code":"not_running")"), std::string::npos);
    EXPECT_NE(run.err.find("tolvane-mcp starting"), std::string::npos);
}

// The input ends before any initialize, which counts as a failure, unlike an input that ends after
// the handshake.
TEST(Program, AHandshakeThatNeverHappensEndsWithOne) {
    Finished run = run_sidecar("", false);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_NE(run.err.find("Error: "), std::string::npos);
    EXPECT_TRUE(run.out.empty());
}

TEST(Program, AHostThatClosedItsEndIsNoSignalToDieOf) {
    Finished run = run_sidecar(initialize_request(), true);
    ASSERT_FALSE(WIFSIGNALED(run.status)) << "signal " << WTERMSIG(run.status);
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);  // the answer to initialize could not be written
}

}  // namespace
