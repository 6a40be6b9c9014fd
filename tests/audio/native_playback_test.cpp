// Native playback against scripts standing in for pw-play, aplay and paplay:
// the player order, the end of a playback and what it does to the preview
// folder, and the one child that a new playback or a stop replaces.

#include "audio/native_playback.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/fake_programs.hpp"
#include "audio/preview_cleanup.hpp"
#include "audio/system_player.hpp"
#include "audio/system_speech.hpp"
#include "infra/runtime.hpp"
#include "support/captured_log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::FakePrograms;
using ::testing::HasSubstr;
using testing::process_gone;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

// Plays until killed, leaving its pid beside the scripts.
constexpr const char* PLAYS_FOR_LONG =
    R"sh(echo $$ > "$(dirname "$0")/player.pid"; exec sleep 30)sh";

// Gives each test its own empty folder of programs, a clip and a preview folder. A player exists
// only once a test installs its script. The clip lies outside the preview folder, so cleaning the
// previews can't remove it.
class NativePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripts never read the clip; it only has to exist.
        write_file(m_clip, "RIFF");
        write_file(m_preview / "take-1.wav", "a");
        write_file(m_preview / "take-2.wav", "b");
        // A subfolder among the files shows that cleaning removes files and leaves folders.
        fs::create_directories(m_preview / "kept-folder");
    }
    // Some tests end with a child still in the slot, and a long player would go on sleeping for up
    // to 30 seconds. The lock isn't needed here: the futures from std::async block in their
    // destructors, so no playback thread outlives the test body.
    void TearDown() override { kill_and_reap(std::exchange(m_state.child, std::nullopt)); }

    // `programs_dir` points at the fakes, so the real players aren't used. Tests of limits and
    // graces pass a clock of their own in place of the system's.
    SystemAudio audio(const Clock& clock = system_clock()) {
        return {.programs_dir = m_programs.dir(),
                .clock = clock,
                .preview_dir = m_preview,
                .blocking = m_runtime.blocking_executor()};
    }
    // Sorted because a directory iterator gives no fixed order and the tests compare whole lists.
    std::vector<std::string> preview_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_preview))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Waits up to ten seconds of real time and gives -1 if no pid turns up. Rule that out before
    // handing the value to `kill`, which takes -1 as every process the caller may signal.
    pid_t wait_for_player_pid() {
        const fs::path pidfile = m_programs.dir() / "player.pid";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code error;
            // On a missing file `file_size` gives the largest value of its type, which is above
            // zero, so the size means something only when `error` is clear.
            if (fs::file_size(pidfile, error) > 0 && !error) {
                const std::string text = read_file(pidfile);
                // The script's `echo` ends the line, so without the newline the digits may be
                // incomplete.
                if (text.ends_with('\n')) return std::stoi(text);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // The player's pid is out before the call that spawned it has stored it.
    void wait_until_the_slot_holds_a_player() {
        for (;;) {
            {
                // The lock is held for the look only and released before the sleep; otherwise the
                // playing thread could hardly get in to store its player.
                const std::lock_guard lock(m_state.lock);
                if (m_state.child) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ::tolvane::testing::ScopedEnv m_xdg{"XDG_RUNTIME_DIR", "/run/test-xdg"};
    FakePrograms m_programs;
    ::tolvane::testing::TempDir m_data;
    // This and `m_preview` are built from `m_data`, so they have to be declared after it.
    fs::path m_clip = m_data / "clip.wav";
    fs::path m_preview = m_data / "audio_preview";
    AudioPlaybackState m_state;
    // Declared last and so destroyed first, while the state and the folders still exist.
    Runtime m_runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 3}};
};

// In sorted order, to match what `preview_entries` returns.
const std::vector<std::string> ALL_PREVIEWS = {"kept-folder", "take-1.wav", "take-2.wav"};

// A row gives the player's script and what it should leave behind. An empty `error` means that the
// playback succeeds.
struct EndCase {
    const char* name;
    const char* player_body;
    PreviewCleanup cleanup;
    std::optional<std::string> error;
    std::vector<std::string> previews_after;
    friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
};

class PlaybackEnd : public NativePlayback, public ::testing::WithParamInterface<EndCase> {};

// Only `aplay` is installed, so it is the player found. Whatever the ending, the slot is empty
// afterwards; an error is both returned and logged as a warning.
TEST_P(PlaybackEnd, ReturnsWhenThePlayerEndsAndCleansOnlyAfterSuccess) {
    const EndCase& c = GetParam();
    ::tolvane::testing::CapturedLog log("off,audio=warn");
    m_programs.install("aplay", c.player_body);
    auto played = play_audio_native(m_state, audio(), m_clip.string(), c.cleanup);
    if (c.error) {
        ASSERT_FALSE(played.has_value());
        EXPECT_EQ(played.error(), *c.error);
        EXPECT_THAT(log.text(), HasSubstr(*c.error));
    } else {
        EXPECT_TRUE(played.has_value()) << played.error().message;
    }
    EXPECT_FALSE(m_state.child.has_value());
    EXPECT_EQ(preview_entries(), c.previews_after);
    // The `--` before the path keeps a clip whose name starts with a dash from being read as an
    // option. The script also sees the caller's XDG_RUNTIME_DIR.
    EXPECT_EQ(m_programs.calls(), "aplay [--][" + m_clip.string() + "] xdg=/run/test-xdg\n");
}

// Cleaning needs both `Clean` and an exit status of zero. With `exit 0` and `Clean` only
// `kept-folder` remains; with `exit 1` all three entries stay. The error is a fixed beginning
// followed by the status text, so "exit status: 1" comes after "exited with status".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackEnd,
    ::testing::Values(EndCase{"success_empties_the_previews",
                              "exit 0",
                              PreviewCleanup::Clean,
                              std::nullopt,
                              {"kept-folder"}},
                      EndCase{"success_keeping_the_previews", "exit 0", PreviewCleanup::Skip,
                              std::nullopt, ALL_PREVIEWS},
                      EndCase{"failure_status", "exit 1", PreviewCleanup::Clean,
                              "Audio player exited with status exit status: 1", ALL_PREVIEWS},
                      EndCase{"killed_by_a_signal", "kill -KILL $$", PreviewCleanup::Clean,
                              "Audio player exited with status signal: 9 (SIGKILL)", ALL_PREVIEWS}),
    [](const auto& test) { return std::string(test.param.name); });

// The error names the players in the order tried: pw-play, aplay, paplay.
TEST_F(NativePlayback, PlayersAreTriedInOrder) {
    const std::string d = m_programs.dir().string();
    auto none = play_with_system_player(audio(), m_clip.string());
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(),
              Rejection::unavailable("No audio player found (tried " + d + "/pw-play, " + d +
                                         "/aplay, " + d + "/paplay)",
                                     "audio_player"));

    // The last in the order is installed first: alone it is used, and once `pw-play` is there too,
    // `pw-play` wins.
    m_programs.install("paplay", "exit 0");
    auto last = play_with_system_player(audio(), m_clip.string());
    ASSERT_TRUE(last.has_value());
    (void)last->wait();
    m_programs.install("pw-play", "exit 0");
    auto first = play_with_system_player(audio(), m_clip.string());
    ASSERT_TRUE(first.has_value());
    (void)first->wait();
    // Each player was waited for before the next began, so both lines are written and their order
    // is fixed.
    EXPECT_EQ(m_programs.calls(), "paplay [--][" + m_clip.string() +
                                      "] xdg=/run/test-xdg\n"
                                      "pw-play [--][" +
                                      m_clip.string() + "] xdg=/run/test-xdg\n");
}

TEST_F(NativePlayback, AMissingFileLeavesTheSlotAlone) {
    m_programs.install("aplay", PLAYS_FOR_LONG);
    auto running = play_with_system_player(audio(), m_clip.string());
    ASSERT_TRUE(running.has_value());
    // Put into the slot by hand, so no call is waiting on this player and only the failing call
    // could disturb it.
    m_state.child.emplace(std::move(*running));
    auto missing = play_audio_native(m_state, audio(), "no/such clip.wav", PreviewCleanup::Clean);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "Audio file not found: no/such clip.wav");
    ASSERT_TRUE(m_state.child.has_value());
    auto still = m_state.child->try_wait();
    ASSERT_TRUE(still.has_value());
    // The outer value says that the query worked, the empty inner one that the player hasn't
    // exited.
    EXPECT_FALSE(still->has_value());
}

// The previous player is ended even though nothing can take its place, so the failure leaves an
// empty slot.
TEST_F(NativePlayback, NoPlayerKillsThePreviousChildAndFails) {
    m_programs.install("aplay", PLAYS_FOR_LONG);
    auto running = play_with_system_player(audio(), m_clip.string());
    ASSERT_TRUE(running.has_value());
    m_state.child.emplace(std::move(*running));
    // Waiting for the pid also makes sure that the shell has read its script before the file is
    // unlinked.
    const pid_t previous = wait_for_player_pid();
    ::unlink((m_programs.dir() / "aplay").c_str());
    auto played = play_audio_native(m_state, audio(), m_clip.string(), PreviewCleanup::Clean);
    ASSERT_FALSE(played.has_value());
    EXPECT_THAT(played.error().message, ::testing::StartsWith("No audio player found (tried "));
    EXPECT_EQ(played.error().kind, ErrorKind::Unavailable);
    EXPECT_EQ(played.error().record, R"({"what":"audio_player"})");
    EXPECT_FALSE(m_state.child.has_value());
    EXPECT_TRUE(::kill(previous, 0) != 0 && errno == ESRCH);
}

// A stopped playback counts as a success for its caller, yet the previews stay despite `Clean`.
TEST_F(NativePlayback, AStopEndsThePlaybackWithoutCleaning) {
    ::tolvane::testing::CapturedLog log("off,audio=debug");
    EXPECT_TRUE(stop_audio_native(m_state).has_value());
    EXPECT_EQ(log.text(), "");  // an empty slot: nothing to stop, nothing logged

    m_programs.install("aplay", PLAYS_FOR_LONG);
    // The call returns only when its player ends, so it needs a thread of its own for the stop to
    // come from this one.
    auto playing = std::async(std::launch::async, [&] {
        return play_audio_native(m_state, audio(), m_clip.string(), PreviewCleanup::Clean);
    });
    const pid_t player = wait_for_player_pid();
    ASSERT_GT(player, 0);
    wait_until_the_slot_holds_a_player();
    ASSERT_TRUE(stop_audio_native(m_state).has_value());
    // The limit is well below the player's 30 seconds, so a playback that merely ran to its end
    // can't pass for a stopped one.
    ASSERT_EQ(playing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto played = playing.get();
    EXPECT_TRUE(played.has_value()) << played.error().message;
    EXPECT_EQ(preview_entries(), ALL_PREVIEWS);
    EXPECT_TRUE(::kill(player, 0) != 0 && errno == ESRCH);
    EXPECT_THAT(log.text(), HasSubstr("playback was stopped"));
    EXPECT_THAT(log.text(), HasSubstr("native playback stopped"));
}

TEST_F(NativePlayback, ANewPlaybackReplacesThePreviousOne) {
    m_programs.install("aplay", PLAYS_FOR_LONG);
    auto first = std::async(std::launch::async, [&] {
        return play_audio_native(m_state, audio(), m_clip.string(), PreviewCleanup::Skip);
    });
    const pid_t first_player = wait_for_player_pid();
    ASSERT_GT(first_player, 0);
    // The first call must have stored its player for the second one to kill it.
    wait_until_the_slot_holds_a_player();
    // The first player is already a running process; the new script affects only the next start.
    m_programs.install("aplay", "exit 0");
    auto second = play_audio_native(m_state, audio(), m_clip.string(), PreviewCleanup::Skip);
    EXPECT_TRUE(second.has_value()) << second.error().message;
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto ended = first.get();
    // Being replaced is no error for the first call, just as being stopped isn't.
    EXPECT_TRUE(ended.has_value()) << ended.error().message;
    EXPECT_TRUE(::kill(first_player, 0) != 0 && errno == ESRCH);
    EXPECT_FALSE(m_state.child.has_value());
}

TEST_F(NativePlayback, ASpeechStartedDuringPlaybackEndsItAsStopped) {
    ::tolvane::testing::CapturedLog log("off,audio=debug");
    m_programs.install("aplay", PLAYS_FOR_LONG);
    auto playing = std::async(std::launch::async, [&] {
        return play_audio_native(m_state, audio(), m_clip.string(), PreviewCleanup::Clean);
    });
    const pid_t player = wait_for_player_pid();
    ASSERT_GT(player, 0);
    wait_until_the_slot_holds_a_player();
    // The player outlives the speech's grace at once on a manual clock and is killed.
    m_programs.install("espeak", "exit 3");
    ManualClock clock;
    // Succeeds although `espeak` exits with 3: the call reports the start, and the status is left
    // for whoever looks at the slot.
    ASSERT_TRUE(speak_text(m_state, audio(clock), "hello").has_value());
    auto played = playing.get();
    // The speech's failure is not the playback's: that one was stopped.
    EXPECT_TRUE(played.has_value()) << played.error().message;
    EXPECT_THAT(log.text(), HasSubstr("playback was stopped"));
    EXPECT_TRUE(::kill(player, 0) != 0 && errno == ESRCH);
    EXPECT_EQ(preview_entries(), ALL_PREVIEWS);
    // Its exit stays in the slot for is_speaking to see.
    ASSERT_TRUE(m_state.child.has_value());
    auto speech = m_state.child->wait();
    ASSERT_TRUE(speech.has_value());
    // Status 3 belongs to the `espeak` script, which proves that the slot holds the speech and no
    // longer the killed player.
    EXPECT_EQ(speech->text(), "exit status: 3");
}

// The five seconds pass on the manual clock, so the test doesn't wait for them. Its first pause
// holds until the pid is noted; otherwise the limit could run out before the script had started,
// and there would be no pid to check at the end.
TEST_F(NativePlayback, APlayerPastTheLimitIsStoppedWithAnError) {
    ::tolvane::testing::CapturedLog log("off,audio=warn");
    m_programs.install("aplay", PLAYS_FOR_LONG);
    const testing::ClockAfterPid clock(m_programs.dir() / "player.pid");
    SystemAudio limited = audio(clock);
    limited.playback_limit = std::chrono::seconds(5);
    const Clock::Instant before = clock.monotonic_now();
    auto played = play_audio_native(m_state, limited, m_clip.string(), PreviewCleanup::Clean);
    ASSERT_FALSE(played.has_value());
    EXPECT_EQ(played.error(), "Audio player did not finish within 5 seconds and was stopped");
    EXPECT_THAT(log.text(), HasSubstr(played.error().message));
    // Shows that the limit was really reached on this clock, not that the player failed early.
    EXPECT_GE(clock.monotonic_now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(m_state.child.has_value());
    EXPECT_EQ(preview_entries(), ALL_PREVIEWS);
    const auto player = testing::noted_pid(m_programs.dir() / "player.pid");
    ASSERT_TRUE(player.has_value());
    EXPECT_TRUE(process_gone(*player));
}

// A manual clock that notes the name of each thread that pauses on it.
class ThreadNotingClock final : public Clock {
public:
    WallTime now() const override { return m_clock.now(); }
    Instant monotonic_now() const override { return m_clock.monotonic_now(); }
    void sleep_for(std::chrono::nanoseconds pause) const override {
        // Linux thread names take at most 16 bytes with the closing zero, and `pthread_getname_np`
        // fails on a buffer too small for the name.
        std::array<char, 16> name{};
        ::pthread_getname_np(::pthread_self(), name.data(), name.size());
        {
            // Threads may pause at the same time, so the set is guarded, but the lock is dropped
            // before the pause itself.
            const std::lock_guard lock(m_mutex);
            m_threads.insert(name.data());
        }
        m_clock.sleep_for(pause);
    }
    // Returns a copy, so the caller can walk through it without holding the lock.
    std::set<std::string> threads() const {
        const std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    ManualClock m_clock;
    // Mutable, like the set, because the Clock interface makes `sleep_for` const.
    mutable std::mutex m_mutex;
    mutable std::set<std::string> m_threads;
};

// Runs a playback, two speeches and a stop on one clock, then checks by name which threads paused
// on it.
TEST_F(NativePlayback, TheWaitsOnTheProgramsRunOnTheBlockingPool) {
    ThreadNotingClock clock;
    m_programs.install("aplay", "exit 0");
    ASSERT_TRUE(play_audio_native(m_state, audio(clock), m_clip.string(), PreviewCleanup::Skip));
    // A speech that outlives the grace, then a cancel that outlives its limit.
    m_programs.install("espeak", "exec sleep 30");
    ASSERT_TRUE(speak_text(m_state, audio(clock), "first").has_value());
    // The first speech is still asleep, so this one has to wait out its grace before taking over.
    ASSERT_TRUE(speak_text(m_state, audio(clock), "second").has_value());
    m_programs.install("spd-say", "exec sleep 30");
    stop_speaking(m_state, audio(clock));

    const std::set<std::string> threads = clock.threads();
    // Without this the loop below would pass on an empty set, having checked nothing.
    ASSERT_FALSE(threads.empty());
    for (const std::string& name : threads) EXPECT_THAT(name, ::testing::StartsWith("blocking-"));
}

// Cleaning neither creates the missing folder nor logs anything, even at debug level.
TEST(PreviewCleanup, AMissingFolderIsLeftAlone) {
    ::tolvane::testing::TempDir data;
    ::tolvane::testing::CapturedLog log("off,audio=debug");
    clean_audio_preview_dir(data / "audio_preview");
    EXPECT_FALSE(fs::exists(data / "audio_preview"));
    EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace tolvane::audio
