// The routed speech, playback and effects commands: their keys, the injected
// states and their answers, on paths that start no system program.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "audio/commands.hpp"
#include "audio/playback_state.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "support/command_call.hpp"

namespace tolvane::audio {
namespace {

// PrintTo is found by argument-dependent lookup, so a failure names the command instead of dumping
// raw bytes. The reply is compared as exact text on success and failure alike.
struct CallCase {
    const char* command;
    const char* arguments;
    bool ok;
    const char* reply;
    friend void PrintTo(const CallCase& c, std::ostream* out) { *out << c.command; }
};

class PlaybackCommands : public ::testing::TestWithParam<CallCase> {};

TEST_P(PlaybackCommands, AnswerThroughTheirDeclarations) {
    const CallCase& c = GetParam();
    ManagedState state;
    // Both states are built anew for each case and nothing has been played, so is_speaking meets
    // an empty playback state and answers false.
    state.manage(std::make_shared<AudioPlaybackState>());
    state.manage(
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1}));
    const auto reply = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), c.command), c.arguments, state);
    // One call must give one answer: a count of 0 or 2 fails here even if the text is right.
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.text, c.reply);
}

// The command is also the name of its test, so two cases for one command would give duplicate
// names, which GoogleTest refuses.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaybackCommands,
    ::testing::Values(
        CallCase{"is_speaking", "{}", true, "false"},
        CallCase{"stop_audio_native", "{}", true, "null"},
        CallCase{"play_audio_native", R"({"filePath":"no/such.wav","skipCleanup":null})", false,
                 "Audio file not found: no/such.wav"},
        CallCase{"apply_audio_effects",
                 R"({"inputPath":"no/such.wav","outputPath":"out.wav","fxConfig":"{}"})", false,
                 "Input file not found: no/such.wav"}),
    [](const auto& test) { return std::string(test.param.command); });

}  // namespace
}  // namespace tolvane::audio
