#pragma once
// A folder of shell scripts standing in for the system's speech programs and
// players, so that no test ever makes a sound. Each script appends what it was
// started with to calls.txt: its name, its arguments in brackets and its
// XDG_RUNTIME_DIR.

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "infra/clock.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio::testing {

namespace fs = std::filesystem;

// No process of that id, not even a zombie: it was killed and reaped.
inline bool process_gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The pid a script wrote with `echo $$ > file`, once the whole line is there.
inline std::optional<pid_t> noted_pid(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::nullopt;
    const std::string text = tolvane::testing::read_file(file);
    if (!text.ends_with('\n')) return std::nullopt;
    return std::stoi(text);
}

// A manual clock whose pauses first wait (in real time, bounded) until a
// script has noted its pid, so that a limit passes only once the program runs.
class ClockAfterPid final : public Clock {
public:
    explicit ClockAfterPid(fs::path pidfile) : m_pidfile(std::move(pidfile)) {}
    WallTime now() const override { return m_clock.now(); }
    Instant monotonic_now() const override { return m_clock.monotonic_now(); }
    void sleep_for(std::chrono::nanoseconds pause) const override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!noted_pid(m_pidfile) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_clock.sleep_for(pause);
    }

private:
    fs::path m_pidfile;
    ManualClock m_clock;
};

class FakePrograms {
public:
    const fs::path& dir() const { return m_dir.path(); }
    fs::path calls_file() const { return m_dir / "calls.txt"; }

    // Installs `name`; `body` runs after the call has been recorded.
    void install(const std::string& name, const std::string& body,
                 fs::perms mode = fs::perms::owner_all) {
        const fs::path script = m_dir / name;
        tolvane::testing::write_file(
            script, "#!/bin/sh\n{ printf '%s ' '" + name + "'; printf '[%s]' \"$@\"; " +
                        "printf ' xdg=%s\\n' \"$XDG_RUNTIME_DIR\"; } >> '" + calls_file().string() +
                        "'\n" + body + "\n");
        fs::permissions(script, mode);
    }

    std::string calls() const {
        std::error_code error;
        if (!fs::exists(calls_file(), error)) return {};
        return tolvane::testing::read_file(calls_file());
    }

    // Waits (in real time, bounded) until the calls hold `count` lines.
    std::string wait_for_calls(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            std::string text = calls();
            std::size_t lines = 0;
            for (char c : text) lines += c == '\n';
            if (lines >= count || std::chrono::steady_clock::now() > deadline) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    tolvane::testing::TempDir m_dir;
};

}  // namespace tolvane::audio::testing
