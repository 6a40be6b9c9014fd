// The speech commands as the dispatcher reaches them, and the engine slot's
// syntheses when no engine is installed.

#include "local_tts_speech/commands.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "command/command.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "local_tts/tts_state.hpp"
#include "local_tts_speech/engine_synthesis.hpp"
#include "support/command_call.hpp"

namespace tolvane::local_tts::speech {
namespace {

using tolvane::testing::call_command;
using tolvane::testing::command_named;

// Holds a fresh state and runtime for each test. The commands are handed only m_managed, so what
// they need must be registered there in SetUp before a call is made.
class SpeechCommands : public ::testing::Test {
protected:
    void SetUp() override {
        m_managed.manage(m_state);
        m_managed.manage(m_runtime);
    }

    std::shared_ptr<TtsState> m_state = std::make_shared<TtsState>();
    std::shared_ptr<Runtime> m_runtime =
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1});
    ManagedState m_managed;
};

TEST_F(SpeechCommands, StopRaisesTheFlagWithNoMessageRunning) {
    const auto reply =
        call_command(command_named(command_table(), "zarozav_stop_message"), "{}", m_managed);
    EXPECT_TRUE(reply.ok) << reply.text;
    // A command without a result value replies with the JSON text "null", not with an empty
    // string.
    EXPECT_EQ(reply.text, "null");
    EXPECT_TRUE(m_state->stop_flag->load());
}

// The engine starts idle: every synthesis command refuses before it voices
// anything, and a message leaves the raised flag as it was.
TEST_F(SpeechCommands, SynthesisCommandsRefuseAnEngineThatIsNotReady) {
    // Raised before the calls, so that a command clearing the flag ahead of its readiness check
    // would be caught by the last expectation.
    m_state->stop_flag->store(true);
    // The arguments are filled in for each command, so the refusal comes from the engine's state
    // and not from a field that failed to parse.
    const struct {
        const char* name;
        const char* arguments;
    } calls[] = {
        {"zarozav_speak_message", R"({"text":"Hi.","voice":"af_sky","speed":1})"},
        {"zarozav_preview",
         R"({"text":"Hi.","voice":"af_sky","mixVoice":null,"speed":1,"fxConfig":"{}"})"},
        {"zarozav_generate",
         R"({"projectId":"p","speakerId":"s","text":"Hi.","voice":"af_sky","speed":1})"},
    };
    for (const auto& call : calls) {
        const auto reply =
            call_command(command_named(command_table(), call.name), call.arguments, m_managed);
        EXPECT_FALSE(reply.ok) << call.name;
        EXPECT_EQ(reply.text, "Local TTS engine not ready") << call.name;
    }
    EXPECT_TRUE(m_state->stop_flag->load());
}

// Building the two callables from an empty slot succeeds; the error comes only when they are
// called. Both must report it with the same text, for a whole text as well as for a single chunk.
TEST(EngineSynthesis, AnEmptySlotIsNotLoaded) {
    auto slot = std::make_shared<EngineSlot>();
    const auto whole = long_text_synthesis(slot)({.text = "Hi.", .voice = "af_sky"});
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error(), "TTS engine not loaded");
    const auto chunk = chunk_synthesis(slot)("Hi.", "af_sky", 1.0F);
    ASSERT_FALSE(chunk);
    EXPECT_EQ(chunk.error(), "TTS engine not loaded");
}

}  // namespace
}  // namespace tolvane::local_tts::speech
