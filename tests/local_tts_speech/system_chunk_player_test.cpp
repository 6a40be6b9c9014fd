// The system player behind a message's chunks, with scripts standing in for
// the players so that no test makes a sound.

#include "local_tts_speech/system_chunk_player.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "infra/runtime.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts::speech {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Puts shell scripts in place of the audio programs, starts one through system_chunk_player and
// asks the returned handle how it ended. A script first writes its arguments to args.txt and then
// runs the body a test gave it, so a test decides how long the player lasts and with what status
// it exits. A test installs its script before it calls m_start, which looks for pw-play, aplay and
// paplay in m_programs; an empty folder gives the error.
class SystemChunkPlayer : public ::testing::Test {
protected:
    void install(const std::string& name, const std::string& body) {
        const fs::path script = m_programs / name;
        // The shell repeats the printf format for each argument, so the arguments -- and
        // /tmp/msg_chunk_0.wav are recorded as [--][/tmp/msg_chunk_0.wav]; the brackets show where
        // one ends.
        testing::write_file(script, "#!/bin/sh\nprintf '[%s]' \"$@\" > '" +
                                        (m_programs / "args.txt").string() + "'\n" + body + "\n");
        fs::permissions(script, fs::perms::owner_all);
    }

    // Polls as the playback loop does, in real time but bounded.
    static bool exits_within_seconds(PlayingChunk& player, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            auto exited = player.has_exited();
            EXPECT_TRUE(exited) << exited.error();
            // A failed query ends the wait as false, the same as running out of time.
            if (!exited || *exited) return exited.value_or(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempDir m_programs;
    ManualClock m_clock;
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 1}};
    StartChunkPlayer m_start = system_chunk_player({.programs_dir = m_programs.path(),
                                                    .clock = m_clock,
                                                    .preview_dir = m_programs / "p",
                                                    .blocking = m_runtime.blocking_executor()});
    const fs::path m_file = "/tmp/msg_chunk_0.wav";
};

TEST_F(SystemChunkPlayer, NoPlayerPresentIsThePlayersError) {
    const auto started = m_start(m_file);
    ASSERT_FALSE(started);
    const std::string dir = m_programs.path().string();
    EXPECT_EQ(started.error(),
              Rejection::unavailable("No audio player found (tried " + dir + "/pw-play, " + dir +
                                         "/aplay, " + dir + "/paplay)",
                                     "audio_player"));
}

TEST_F(SystemChunkPlayer, AnErrorExitStillCountsAsTheChunksEnd) {
    install("aplay", "exit 3");
    auto started = m_start(m_file);
    ASSERT_TRUE(started) << started.error().message;
    EXPECT_TRUE(exits_within_seconds(**started, 10));
    EXPECT_EQ(testing::read_file(m_programs / "args.txt"), "[--][/tmp/msg_chunk_0.wav]");
}

TEST_F(SystemChunkPlayer, StopEndsARunningPlayer) {
    // With exec the sleep takes over the shell's process, so stop() meets the sleeper itself and
    // leaves no child behind.
    install("pw-play", "exec sleep 30");
    auto started = m_start(m_file);
    ASSERT_TRUE(started) << started.error().message;
    auto running = (*started)->has_exited();
    ASSERT_TRUE(running);
    EXPECT_FALSE(*running);
    (*started)->stop();
    // Asked once, with no polling: the player has to be gone by the time stop() returns.
    auto after = (*started)->has_exited();
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after);
}

}  // namespace
}  // namespace tolvane::local_tts::speech
