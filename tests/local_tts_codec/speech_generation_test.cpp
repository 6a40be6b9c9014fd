// codec_generate's work: the WAV written where the application keeps audio,
// the status it announces, every failure text, and the heavy-service slot
// held whenever the engine slot is.

#include "local_tts_codec/speech_generation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>

#include "codec_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;
using testing::CodecFixture;
using ::testing::ElementsAre;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

constexpr const char* GENERATING = R"({"status":"generating"})";

class SpeechGeneration : public ::testing::Test {
protected:
    // Models and a reference voice are in place before each test, so a generation succeeds unless
    // the test changes something.
    void SetUp() override {
        m_fixture.store_models();
        write_file(m_fixture.voice("anna.wav"), "RIFF");
    }
    // Runs one generation with defaults that succeed. The paths used are kept in members so that a
    // test can compare them with the result, the log or the disk afterwards; a second call
    // overwrites them.
    KindedResult<std::string> generate(std::optional<std::string> reference = std::nullopt,
                                       std::optional<std::string> output = std::nullopt,
                                       std::size_t max_tokens = DEFAULT_MAX_TOKENS) {
        m_reference = reference.value_or(m_fixture.voice("anna.wav").string());
        m_output = output.value_or(m_fixture.project_audio("take.wav").string());
        return generate_speech(m_fixture.state, m_fixture.services, m_clock,
                               {.text = "Hello there.",
                                .ref_audio_path = m_reference,
                                .output_path = m_output,
                                .max_tokens = max_tokens});
    }

    CodecFixture m_fixture;
    ManualClock m_clock;
    std::string m_reference;
    std::string m_output;
};

TEST_F(SpeechGeneration, WritesTheWavAndLoadsTheEngineOnce) {
    // The hook runs in the load as well as in the generation, so the first call moves the clock by
    // 2.6 s. Its log line must still say 1.3s, because only the generation is timed.
    m_fixture.engine.inside = [this] { m_clock.advance(std::chrono::milliseconds(1300)); };
    auto first = generate();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(*first, m_output);
    EXPECT_EQ(read_file(m_output), "WAV 480");
    // The second call passes its own token limit, which must reach the engine in place of the
    // default, and must reuse the engine that the first call loaded.
    ASSERT_TRUE(generate(std::nullopt, std::nullopt, 77).has_value());

    EXPECT_EQ(m_fixture.engine.loads, 1);
    // Each call announces generating and then ready; the load in the first call adds no event of
    // its own.
    EXPECT_THAT(m_fixture.journal.events(), ElementsAre(GENERATING, R"({"status":"ready"})",
                                                        GENERATING, R"({"status":"ready"})"));
    // The text "Hello there." has 12 characters, hence text_len=12.
    const std::string called =
        "[codec_tts] codec_generate called - text_len=12, ref=" + m_reference;
    // The lines are compared as a whole and in order, so a second "engine lazy-initialized" or a
    // missing line fails the test.
    EXPECT_THAT(m_fixture.journal.lines(),
                ElementsAre(called, "[codec_tts] engine lazy-initialized",
                            "[codec_tts] generated 480 samples in 1.3s", called,
                            "[codec_tts] generated 480 samples in 1.3s"));
    const auto entries = m_fixture.journal.entries();
    EXPECT_NE(std::ranges::find(entries, "generate max=1024 reference=24 engine=true"),
              entries.end());
    EXPECT_NE(std::ranges::find(entries, "generate max=77 reference=24 engine=true"),
              entries.end());
}

// One way for a generation to fail: arrange breaks a single thing in a working fixture, error is
// what the caller gets back.
struct FailureCase {
    const char* name;
    std::function<void(CodecFixture&)> arrange;
    Rejection error;
    // The error the status carries; none: no event at all.
    std::optional<std::string> status_message;
};

// Derives from the fixture above to reuse its set-up and generate, and adds only the parameter.
class SpeechGenerationFailure : public SpeechGeneration,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SpeechGenerationFailure, ReturnsItsTextAndAnnouncesIt) {
    // Runs after SetUp, so it damages a fixture that would otherwise succeed.
    GetParam().arrange(m_fixture);
    auto result = generate();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), GetParam().error);
    // An event sequence must end in an error once generating has been announced, or a listener
    // would be left waiting. A failure found before that point sends nothing at all.
    if (GetParam().status_message) {
        EXPECT_THAT(m_fixture.journal.events(),
                    ElementsAre(GENERATING, R"({"status":"error","message":")" +
                                                *GetParam().status_message + R"("})"));
    } else {
        EXPECT_TRUE(m_fixture.journal.events().empty());
    }
    // No failure may leave an output file behind, even one that comes after the samples were
    // produced.
    EXPECT_FALSE(fs::exists(m_output));
}

// Only ModelsMissing fails before generating is announced, so it alone has no status text.
// ReferenceUnreadable is the one row where the two texts differ: the caller gets a prefixed
// message with its own kind, while the status carries just the inner cause. The remaining rows
// report the same text in both places, including an exception thrown in the blocking task, which
// is turned into an error.
INSTANTIATE_TEST_SUITE_P(
    Table, SpeechGenerationFailure,
    ::testing::Values(
        FailureCase{"ModelsMissing",
                    [](CodecFixture& f) { fs::remove(f.model_dir() / "tokenizer.json"); },
                    "codec models not downloaded. Call codec_download_models first.", std::nullopt},
        FailureCase{
            "ReferenceUnreadable", [](CodecFixture& f) { fs::remove(f.voice("anna.wav")); },
            Rejection::unavailable("failed to load reference audio: failed to open WAV file: gone",
                                   "reference_audio"),
            "failed to open WAV file: gone"},
        FailureCase{"LoadFails", [](CodecFixture& f) { f.engine.load_error = "no session"; },
                    "failed to load codec engine: no session",
                    "failed to load codec engine: no session"},
        FailureCase{"GenerationFails",
                    [](CodecFixture& f) { f.engine.generate_error = "bad chunk"; },
                    "generation failed: bad chunk", "generation failed: bad chunk"},
        FailureCase{"NoSamples", [](CodecFixture& f) { f.engine.samples = 0; },
                    "codec generated empty audio", "codec generated empty audio"},
        FailureCase{"OutputFolderMissing",
                    [](CodecFixture& f) { fs::remove_all(f.project_audio("")); },
                    "failed to write output WAV: No such file or directory (os error 2)",
                    "failed to write output WAV: No such file or directory (os error 2)"},
        FailureCase{"BlockingTaskThrows", [](CodecFixture& f) { f.engine.generate_throws = true; },
                    "generation panicked: task failed with an exception: tensor shape",
                    "generation panicked: task failed with an exception: tensor shape"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(SpeechGeneration, HeavySlotRefusalChangesNothing) {
    CodecFixture constrained({}, 4);
    constrained.store_models();
    write_file(constrained.voice("anna.wav"), "RIFF");
    // Called directly because generate() is tied to the fixture member, whose machine does accept
    // the codec.
    auto result = generate_speech(constrained.state, constrained.services, m_clock,
                                  {.text = "x",
                                   .ref_audio_path = constrained.voice("anna.wav").string(),
                                   .output_path = constrained.project_audio("o.wav").string()});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "tts_codec is not available on Constrained tier machines");
    // The refusal comes before anything is logged, announced or asked of the engine, so the whole
    // journal is empty, not just its events.
    EXPECT_TRUE(constrained.journal.entries().empty());
}

TEST_F(SpeechGeneration, PathsOutsideTheAudioFoldersAreRefusedFirst) {
    // The file exists and lies in the application's data folder, so it can be refused only for
    // being outside the voices and audio folders.
    const std::string outside = (m_fixture.data / "notes.wav").string();
    write_file(outside, "RIFF");
    // Each call has one bad path and one good one, so each check is reached by itself.
    auto reference = generate(outside);
    auto output = generate(std::nullopt, outside);
    ASSERT_FALSE(reference.has_value());
    ASSERT_FALSE(output.has_value());
    EXPECT_TRUE(
        reference.error().message.starts_with("reference audio must be in the voices folder"));
    EXPECT_TRUE(
        output.error().message.starts_with("output path must be in a project's audio folder"));
    // The refused output path named an existing file; its unchanged content shows that nothing was
    // written before the check.
    EXPECT_EQ(read_file(outside), "RIFF");
    EXPECT_TRUE(m_fixture.journal.entries().empty());
}

// Whenever the engine slot is held for a load or a generation, tts_codec
// already holds the heavy slot; once the command returns the slot is free.
TEST_F(SpeechGeneration, HeavySlotIsTakenBeforeTheEngineSlot) {
    // The hook adds one entry per engine call, so the list shows both who held the heavy slot and
    // how often the engine was entered.
    std::vector<std::optional<memory::ServiceId>> active;
    m_fixture.engine.inside = [&] {
        active.push_back(m_fixture.manager->snapshot().active_heavy_service);
    };
    ASSERT_TRUE(generate().has_value());
    // Two entries: the first generation loads the engine and then runs it, and the codec holds the
    // slot in both.
    EXPECT_THAT(active, ElementsAre(memory::ServiceId::TtsCodec, memory::ServiceId::TtsCodec));
    // Asks for another service, which can succeed only if the finished generation gave the slot
    // back.
    auto next = m_fixture.manager->acquire_heavy(memory::ServiceId::Llm);
    EXPECT_TRUE(next.has_value());
}

// A generation waiting for the heavy slot has neither logged nor announced
// anything, nor touched the engine slot.
TEST_F(SpeechGeneration, WaitsForTheHeavySlotBeforeAnything) {
    auto held = m_fixture.manager->acquire_heavy(memory::ServiceId::TtsCodec);
    ASSERT_TRUE(held.has_value());
    // The generation needs a thread of its own, because it blocks until this thread releases the
    // slot.
    auto waiting = std::async(std::launch::async, [this] { return generate(); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    EXPECT_TRUE(m_fixture.journal.entries().empty());
    // Takes the lock only for a moment: the temporary releases it at the end of the statement, so
    // the generation can have it later. A failure here would mean that the two slots are taken in
    // the wrong order, which risks a deadlock.
    EXPECT_TRUE(std::unique_lock(m_fixture.state.engine->mutex, std::try_to_lock).owns_lock());

    { auto released = std::move(*held); }
    // The held slot was given back in the block above; without that this get would wait for ever.
    auto result = waiting.get();
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(m_fixture.journal.events().back(), R"({"status":"ready"})");
}

}  // namespace
}  // namespace tolvane::local_tts_codec
