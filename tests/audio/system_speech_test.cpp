// System speech against scripts standing in for spd-say, espeak-ng and espeak:
// the order they are tried in, what they are given, the cancel and grace for a
// previous speech process, and the slot that stop_speaking and is_speaking read.

#include "audio/system_speech.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/fake_programs.hpp"
#include "infra/runtime.hpp"
#include "support/captured_log.hpp"
#include "support/scoped_env.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::FakePrograms;
using ::testing::HasSubstr;
using testing::process_gone;

// spd-say: "-S" ends the process waiting with "-w", as the speech dispatcher would.
constexpr const char* SPD_SAY =
    R"sh(pidfile="$(dirname "$0")/spd-say.pid"
if [ "$1" = "-S" ]; then [ -f "$pidfile" ] && kill -TERM "$(cat "$pidfile")"; exit 0; fi
echo $$ > "$pidfile"
exec sleep 30)sh";
// The exec replaces the shell with sleep under the same pid, so killing that pid ends the whole
// fake. Without it, a kill would hit the shell and could leave the sleep running.
constexpr const char* SPEAKS_FOR_LONG = "exec sleep 30";

// Counts the places where the part begins. The search resumes one character after each hit, so
// overlapping matches count too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The tests call speech functions repeatedly on one playback state, which is how a second call
// meets the process left by the first. XDG_RUNTIME_DIR is set to a fixed path for the length of
// each test, so the calls noted by the fakes can be compared word for word.
class SystemSpeech : public ::testing::Test {
protected:
    // Builds the settings anew for each call, so a test can swap the clock between calls while the
    // state carries over. The programs are looked for in the fakes' folder.
    SystemAudio audio(const Clock& clock = system_clock()) {
        return {.programs_dir = m_programs.dir(),
                .clock = clock,
                .preview_dir = m_programs.dir(),
                .blocking = m_runtime.blocking_executor()};
    }
    // The fakes sleep for 30 seconds, so a test that ends with a child in the slot would leave it
    // running. GoogleTest runs this after a failed ASSERT as well. The exchange empties the slot
    // before the child is handed over, and hands over nullopt when a test has left nothing there.
    void TearDown() override { kill_and_reap(std::exchange(m_state.child, std::nullopt)); }

    ::tolvane::testing::ScopedEnv m_xdg{"XDG_RUNTIME_DIR", "/run/test-xdg"};
    FakePrograms m_programs;
    AudioPlaybackState m_state;
    Runtime m_runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
};

// One set of installed programs and the call that should come of it. The expected call leaves out
// the xdg part, which the test appends. A program that is absent counts as skipped; one that is
// present but cannot be started counts as failed to spawn.
struct EngineCase {
    const char* name;
    std::vector<std::pair<std::string, fs::perms>> installed;
    const char* text;
    std::string expected_call;
    std::size_t skipped;
    std::size_t failed_to_spawn;
    // GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const EngineCase& c, std::ostream* out) { *out << c.name; }
};

class SpeechEngines : public SystemSpeech, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(SpeechEngines, TheFirstProgramThatStartsSpeaksTheTextAsOneArgument) {
    const EngineCase& c = GetParam();
    ::tolvane::testing::CapturedLog log("off,tts=debug");
    // The file mode comes from the case, so a program can be present and still not be executable.
    for (const auto& [name, mode] : c.installed) m_programs.install(name, SPEAKS_FOR_LONG, mode);
    ASSERT_TRUE(speak_text(m_state, audio(), c.text).has_value());
    ASSERT_TRUE(m_state.child.has_value());
    // The started process runs at its own pace and may not have noted its call when speak_text
    // returns, hence the wait. Comparing the whole text also proves that no other fake was called
    // before it.
    EXPECT_EQ(m_programs.wait_for_calls(1), c.expected_call + " xdg=/run/test-xdg\n");
    const std::string text = log.text();
    EXPECT_EQ(count_of(text, "command not found, skipping"), c.skipped);
    EXPECT_EQ(count_of(text, "command failed to spawn"), c.failed_to_spawn);
    EXPECT_THAT(text, HasSubstr("spawned TTS process pid="));
    // The length is in bytes: 11 for "Hello there" and 0 for the empty text, which is still
    // spoken.
    EXPECT_THAT(text, HasSubstr("speak_text called text_len=" + std::to_string(strlen(c.text))));
}

// The programs are tried as spd-say, espeak-ng, espeak, so the counts follow from the position of
// the one that starts: with espeak alone, two are skipped. In the last case spd-say is missing and
// espeak-ng is readable but not executable, which gives one skipped and one failed. The "--"
// before the text keeps "-v en" from being taken as an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechEngines,
    ::testing::Values(
        EngineCase{"speech_dispatcher_first",
                   {{"spd-say", fs::perms::owner_all}, {"espeak", fs::perms::owner_all}},
                   "Hello there",
                   "spd-say [-w][--][Hello there]",
                   0,
                   0},
        EngineCase{
            "only_espeak", {{"espeak", fs::perms::owner_all}}, "Hello", "espeak [--][Hello]", 2, 0},
        EngineCase{"a_dash_is_text",
                   {{"espeak-ng", fs::perms::owner_all}},
                   "-v en",
                   "espeak-ng [--][-v en]",
                   1,
                   0},
        EngineCase{
            "empty_text", {{"espeak-ng", fs::perms::owner_all}}, "", "espeak-ng [--][]", 1, 0},
        EngineCase{"one_that_cannot_start_is_skipped",
                   {{"espeak-ng", fs::perms::owner_read}, {"espeak", fs::perms::owner_all}},
                   "Hello",
                   "espeak [--][Hello]",
                   1,
                   1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SystemSpeech, WithoutASpeechProgramTheSlotStaysEmpty) {
    m_programs.install("spd-say", SPD_SAY);
    // Without spd-say nothing cancels the first process: it is killed once the grace has run out.
    ManualClock clock;
    // This call has to succeed so that the second one finds a process in the slot. Deleting the
    // script afterwards does not stop the process already started from it.
    ASSERT_TRUE(speak_text(m_state, audio(clock), "first").has_value());
    ::unlink((m_programs.dir() / "spd-say").c_str());
    auto second = speak_text(m_state, audio(clock), "second");
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "No TTS engine found (tried spd-say, espeak-ng, espeak)");
    // The first process was taken out of the slot before the search for a program failed, so a
    // failed call leaves no stale child behind.
    EXPECT_FALSE(m_state.child.has_value());
}

TEST_F(SystemSpeech, APreviousSpeechIsCancelledThenReplaced) {
    ::tolvane::testing::CapturedLog log("off,tts=debug");
    m_programs.install("spd-say", SPD_SAY);
    ASSERT_TRUE(speak_text(m_state, audio(), "first").has_value());
    // The cancel script kills whatever pid it finds in spd-say.pid, so the second call must not
    // come before the first process has written that file; the cancel would then end nothing. The
    // deadline is in real time and keeps a broken fake from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(m_programs.dir() / "spd-say.pid") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The pid is read now because the next speak_text puts another process in the slot.
    const pid_t first = *m_state.child->id();
    ASSERT_TRUE(speak_text(m_state, audio(), "second").has_value());
    // Three calls are expected, in this order: the first text, the cancel, the second text. The
    // cancel has to come before the new speech, or it would end the new one.
    EXPECT_EQ(m_programs.wait_for_calls(3),
              "spd-say [-w][--][first] xdg=/run/test-xdg\n"
              "spd-say [-S] xdg=/run/test-xdg\n"
              "spd-say [-w][--][second] xdg=/run/test-xdg\n");
    EXPECT_TRUE(process_gone(first));
    EXPECT_THAT(log.text(), HasSubstr("stopping previous speech"));
    EXPECT_THAT(log.text(), HasSubstr("previous process exited cleanly"));
    EXPECT_THAT(log.text(), HasSubstr("spd-say -S exited status=exit status: 0"));
}

TEST_F(SystemSpeech, APreviousSpeechThatOutlivesTheGraceIsKilled) {
    ::tolvane::testing::CapturedLog log("off,tts=debug");
    // With espeak alone there is no spd-say to send a cancel to, so the sleeping process does not
    // end by itself and the grace has to run out.
    m_programs.install("espeak", SPEAKS_FOR_LONG);
    ManualClock clock;
    ASSERT_TRUE(speak_text(m_state, audio(clock), "first").has_value());
    const pid_t first = *m_state.child->id();
    const Clock::Instant before = clock.monotonic_now();
    ASSERT_TRUE(speak_text(m_state, audio(clock), "second").has_value());
    // Nothing in the test moves the manual clock, yet it must have advanced by the grace. This
    // shows that speak_text waits on the clock it is given.
    EXPECT_GE(clock.monotonic_now() - before, PREVIOUS_SPEECH_GRACE);
    EXPECT_TRUE(process_gone(first));
    EXPECT_THAT(log.text(), HasSubstr("timeout waiting for previous process, killing"));
    // The slot now holds the replacement and not the process that was killed.
    EXPECT_NE(*m_state.child->id(), first);
}

TEST_F(SystemSpeech, StopSpeakingKillsTheChildAndAlwaysCancelsTheDispatcher) {
    m_programs.install("spd-say", SPD_SAY);
    // The slot is empty here, and the cancel is sent all the same. The calls are then read without
    // waiting, so the cancel must have run by the time stop_speaking returns.
    stop_speaking(m_state, audio());
    EXPECT_EQ(m_programs.calls(), "spd-say [-S] xdg=/run/test-xdg\n");

    // In the second half there is no dispatcher to cancel, so the child can end only by being
    // killed directly.
    m_programs.install("espeak", SPEAKS_FOR_LONG);
    ::unlink((m_programs.dir() / "spd-say").c_str());
    ASSERT_TRUE(speak_text(m_state, audio(), "words").has_value());
    const pid_t speaking = *m_state.child->id();
    stop_speaking(m_state, audio());
    EXPECT_FALSE(m_state.child.has_value());
    EXPECT_TRUE(process_gone(speaking));
}

TEST_F(SystemSpeech, ACancelThatHangsIsKilledOnceItsLimitHasPassed) {
    ::tolvane::testing::CapturedLog log("off,tts=debug");
    // The shell writes its pid and then becomes the sleep, so cancel.pid names the very process
    // that hangs.
    m_programs.install("spd-say", R"sh(echo $$ > "$(dirname "$0")/cancel.pid"; exec sleep 30)sh");
    // The clock is given the path of the file in which the hanging script notes its pid. The end
    // of the test reads the same file to check that this process is gone.
    const testing::ClockAfterPid clock(m_programs.dir() / "cancel.pid");
    const Clock::Instant before = clock.monotonic_now();
    stop_speaking(m_state, audio(clock));
    EXPECT_GE(clock.monotonic_now() - before, CANCEL_LIMIT);
    // The failed cancel is logged but does not stop the rest: "speech stopped" must still follow.
    EXPECT_THAT(log.text(), HasSubstr("spd-say -S failed error=no exit within 5 seconds; killed"));
    EXPECT_THAT(log.text(), HasSubstr("speech stopped"));
    const auto cancel = testing::noted_pid(m_programs.dir() / "cancel.pid");
    ASSERT_TRUE(cancel.has_value());
    EXPECT_TRUE(process_gone(*cancel));
}

TEST_F(SystemSpeech, IsSpeakingFollowsTheChildUntilItsExitIsSeen) {
    ::tolvane::testing::CapturedLog log("off,tts=debug");
    // An empty slot means that nothing is speaking.
    EXPECT_FALSE(is_speaking(m_state));

    m_programs.install("espeak", "exec sleep 30");
    ASSERT_TRUE(speak_text(m_state, audio(), "long").has_value());
    // Asking must not disturb a running child, so the slot is checked to be still filled
    // afterwards.
    EXPECT_TRUE(is_speaking(m_state));
    EXPECT_TRUE(m_state.child.has_value());
    // Emptied by hand, so that the next speak_text has no previous speech to cancel or wait for.
    kill_and_reap(std::exchange(m_state.child, std::nullopt));

    m_programs.install("espeak", "exit 0");
    ASSERT_TRUE(speak_text(m_state, audio(), "short").has_value());
    (void)m_state.child->wait();  // ended, and its exit not yet seen by any command
    // The question itself clears the slot once it sees that the child has exited; no stop_speaking
    // is needed.
    EXPECT_FALSE(is_speaking(m_state));
    EXPECT_FALSE(m_state.child.has_value());
    EXPECT_THAT(log.text(), HasSubstr("is_speaking: child exited status=exit status: 0"));
}

}  // namespace
}  // namespace tolvane::audio
