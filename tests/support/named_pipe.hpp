#pragma once
// A named pipe made where a document would be, and calls on it that a test
// waits for only so long. Opening a pipe to read waits for a writer, so code
// that opens one hangs; `within` turns that hang into a missing answer, and the
// calls are let go (each waiting reader handed an end of file) before the
// pipe's calls end, so no thread outlives the test.

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tolvane::testing {

class NamedPipe {
public:
    // Makes the pipe (mode 0600); a failure fails the test.
    explicit NamedPipe(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }
    // Whether a named pipe still stands at the path (nothing wrote over it).
    bool still_there() const;
    // Opens and closes the writing end when a reader waits on it, so that each
    // waiting reader sees the end of the file.
    void release() const;

private:
    std::filesystem::path m_path;
};

class PipeCalls {
public:
    explicit PipeCalls(const NamedPipe& pipe) : m_pipe(pipe) {}
    PipeCalls(const PipeCalls&) = delete;
    PipeCalls& operator=(const PipeCalls&) = delete;
    // Releases the pipe until every call has ended.
    ~PipeCalls();

    // The call's answer when it comes within `limit`; none when it hangs, and
    // it goes on until this object ends.
    template <class F>
    std::optional<std::invoke_result_t<F>> within(std::chrono::milliseconds limit, F call) {
        using Answer = std::invoke_result_t<F>;
        auto answer = std::make_shared<std::optional<Answer>>();
        auto running = std::async(std::launch::async, [answer, call = std::move(call)]() mutable {
                           answer->emplace(call());
                       }).share();
        m_running.push_back(running);
        if (running.wait_for(limit) != std::future_status::ready) return std::nullopt;
        return std::move(*answer);
    }

private:
    const NamedPipe& m_pipe;
    std::vector<std::shared_future<void>> m_running;
};

}  // namespace tolvane::testing
