/*
 * Runs the narration job against a scripted codec engine, so that neither a model nor a voice file
 * is needed. A script says which step fails; the service callbacks read it while the job loads the
 * engine, reads the reference voice, generates and encodes, and they write back what they saw. The
 * codec state outlives a single job, which is how the tests see that the engine is loaded once and
 * that its mutex is held during generation. Script and state are captured by reference and must
 * outlive the services built from them.
 */
#include "audio_narration/codec_narration_job.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "wav/wav_writer.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using local_tts_codec::CodecEngine;
using local_tts_codec::CodecSamples;

// A stand-in engine: only its identity matters to the job.
std::shared_ptr<CodecEngine> engine_token() {
    // The returned pointer shares ownership of the int but points to it as a CodecEngine.
    // Releasing it frees the int as an int. It is not null, which is enough for the job to treat
    // the engine as loaded, but it must never be dereferenced.
    auto token = std::make_shared<int>(0);
    return {token, reinterpret_cast<CodecEngine*>(token.get())};
}

// The three errors are input: a step whose error is set fails with that text. The remaining fields
// are output, written by the callbacks and checked after the job.
struct ScriptedCodec {
    std::optional<std::string> load_error;
    std::optional<std::string> reference_error;
    std::optional<std::string> generate_error;
    int loads = 0;
    std::size_t max_tokens = 0;
    bool slot_held_while_generating = false;
};

local_tts_codec::CodecServices services_for(ScriptedCodec& script,
                                            local_tts_codec::CodecTtsState& state) {
    local_tts_codec::CodecServices services;
    services.app_dir = "/nowhere";
    services.engine.load = [&script](const fs::path&) -> TextResult<std::shared_ptr<CodecEngine>> {
        // Counted before the error check, so a failed load counts as an attempt too.
        ++script.loads;
        if (script.load_error) return std::unexpected(*script.load_error);
        return engine_token();
    };
    services.engine.read_reference = [&script](const fs::path&) -> TextResult<CodecSamples> {
        if (script.reference_error) return std::unexpected(*script.reference_error);
        return CodecSamples(10, 0.1F);
    };
    services.engine.generate =
        [&script, &state](std::shared_ptr<CodecEngine>&, const fs::path&, std::string_view,
                          const CodecSamples&, std::size_t max_tokens) -> TextResult<CodecSamples> {
        script.max_tokens = max_tokens;
        // Asked from another thread: this one holds the slot when the job is right.
        script.slot_held_while_generating = !std::async(std::launch::async, [&state] {
                                                 // Success means that the job does not hold the
                                                 // mutex. It is then unlocked at once on the same
                                                 // helper thread, since a mutex must be released by
                                                 // the thread that locked it. Trying from the
                                                 // generating thread would be undefined behaviour if
                                                 // that thread already held a std::mutex.
                                                 const bool free = state.engine->mutex.try_lock();
                                                 if (free) state.engine->mutex.unlock();
                                                 return free;
                                             }).get();
        if (script.generate_error) return std::unexpected(*script.generate_error);
        // 240 samples at 24000 Hz are 10 milliseconds of sound. The success test builds the same
        // samples to get the bytes it expects.
        return CodecSamples(240, 0.2F);
    };
    services.engine.encode_wav = [](const CodecSamples& samples) {
        return wav::encode_wav_pcm16(samples, 24000);
    };
    return services;
}

TEST(CodecNarrationJob, LoadsOnceAndSpeaksUnderTheEngineSlot) {
    ScriptedCodec script;
    local_tts_codec::CodecTtsState state;
    const auto services = services_for(script, state);
    auto first = codec_narration_job(state, services, "/voices/ann.wav", "Hello.");
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_EQ(*first, wav::encode_wav_pcm16(CodecSamples(240, 0.2F), 24000));
    // The second job uses the same state and must find the engine there, which keeps the load
    // count at 1. The token limit and the lock result checked below are those of this later run,
    // as each run overwrites them.
    ASSERT_TRUE(codec_narration_job(state, services, "/voices/ann.wav", "Again."));
    EXPECT_EQ(script.loads, 1);
    EXPECT_TRUE(state.engine->engine);
    EXPECT_EQ(script.max_tokens, 1024u);
    EXPECT_TRUE(script.slot_held_while_generating);
}

// The cause defaults to Other, so a case names one only where the job reports something more
// specific.
struct JobFailure {
    const char* name;
    ScriptedCodec script;
    std::string error;
    NarrationCause cause = NarrationCause::Other;
};

class CodecNarrationJobFailure : public ::testing::TestWithParam<JobFailure> {};

TEST_P(CodecNarrationJobFailure, NamesTheStepThatFailed) {
    // Copied because the parameter is const and the callbacks write to the script.
    ScriptedCodec script = GetParam().script;
    local_tts_codec::CodecTtsState state;
    auto spoken = codec_narration_job(state, services_for(script, state), "/voices/a.wav", "Hi.");
    ASSERT_FALSE(spoken);
    EXPECT_EQ(spoken.error().text, GetParam().error);
    EXPECT_EQ(spoken.error().cause, GetParam().cause);
}

// One error is set per case, so the steps before it succeed and the job gets as far as the one
// under test. The expected text is the job's prefix for that step followed by the engine's own
// message. Only a failed load is reported as the engine being unavailable.
const JobFailure JOB_FAILURES[] = {
    {"Load",
     {.load_error = "no such model"},
     "failed to load Codec engine: no such model",
     NarrationCause::EngineUnavailable},
    {"Reference",
     {.reference_error = "not a WAV file"},
     "failed to load ref audio: not a WAV file"},
    {"Generation",
     {.generate_error = "token loop ran dry"},
     "Codec generation failed: token loop ran dry"},
};
INSTANTIATE_TEST_SUITE_P(Steps, CodecNarrationJobFailure, ::testing::ValuesIn(JOB_FAILURES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::audio
