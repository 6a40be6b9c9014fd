/*
 * Runs the codec engine on the CPU with tiny models whose samples can be worked out by hand. Text
 * is cut into chunks, each chunk is turned into speech tokens and decoded, and the samples are
 * joined in order. The progress lines go to standard output, which the tests capture around a
 * call. One set of models and one engine serve a whole suite, while decode and encode_speaker are
 * also called directly for cases that generate does not reach.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "local_tts/chunk_text.hpp"
#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/codec_models.hpp"
#include "support/captured_log.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecModels;
using ::testing::HasSubstr;
using ::testing::Not;
using Samples = std::vector<float>;

// The reference's mean is 0.5, so the decoder adds 4 x 0.5 to every token it voices.
const std::vector<float> REFERENCE = {0.25F, 0.75F};
// Each sample is a token plus 2: 7 8 9 become 9 10 11, 100 101 become 102 103, and 4299 becomes
// 4301.
const Samples THREE_TOKENS = {9, 10, 11, 102, 103, 4301, 4301, 4301};

class Generation : public ::testing::Test {
protected:
    // Runs once per suite, not per test. The Generation tests and the Decode cases are separate
    // suites, so each builds its own pair in the same two pointers and deletes it at its end.
    static void SetUpTestSuite() {
        s_models = new CodecModels({"--stop-after", "3"});
        auto engine = CodecEngine::load_cpu(s_models->dir());
        ASSERT_TRUE(engine) << engine.error();
        s_engine = new CodecEngine(std::move(*engine));
    }
    static void TearDownTestSuite() {
        // The engine goes first, before the models it was loaded from.
        delete s_engine;
        delete s_models;
    }

    static CodecModels* s_models;
    static CodecEngine* s_engine;
    const tolvane::testing::CapturedLog m_quiet{"off"};
};

CodecModels* Generation::s_models = nullptr;
CodecEngine* Generation::s_engine = nullptr;

TEST_F(Generation, OneChunkIsEncodedGeneratedAndDecoded) {
    ::testing::internal::CaptureStdout();
    const auto samples = s_engine->generate("Hello World!", REFERENCE, 10);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(samples) << samples.error().message;
    // Prompt tokens 7 8 9, the generated 100 101 without the stop token, three 4299.
    EXPECT_EQ(*samples, THREE_TOKENS);
    EXPECT_THAT(out, Not(HasSubstr("splitting")));
    EXPECT_THAT(out, HasSubstr("[codec_tts] speech_encoder done: cond_emb [1, 2, 4], "
                               "prompt_token [1, 3]\n"));
    // 8 samples at 24000 Hz last about 0.0003 seconds, which one decimal shows as 0.0.
    EXPECT_THAT(out, HasSubstr("[codec_tts] decoder done: 8 audio samples (0.0s at 24000Hz)\n"));
}

TEST_F(Generation, TextThatGivesNoChunkIsVoicedWhole) {
    // Longer than a chunk and only spaces: chunking gives nothing, the text goes as it is.
    const std::string blank(300, ' ');
    ASSERT_TRUE(local_tts::chunk_text(blank, CODEC_CHUNK_BYTES).empty());
    // Empty text is included because it yields no chunk either, and it must still be voiced rather
    // than refused.
    for (const std::string& text : {blank, std::string()}) {
        ::testing::internal::CaptureStdout();
        const auto samples = s_engine->generate(text, REFERENCE, 10);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(samples) << samples.error().message;
        EXPECT_EQ(*samples, THREE_TOKENS);
        EXPECT_THAT(out, Not(HasSubstr("splitting")));
    }
}

TEST_F(Generation, LongTextIsVoicedChunkAfterChunkAndJoined) {
    // The sentence has 21 characters with its space, so the loop stops after 29 of them, at 609.
    std::string text;
    while (text.size() < 600) text += "Short sentence here. ";
    const std::vector<std::string> chunks = local_tts::chunk_text(text, CODEC_CHUNK_BYTES);
    // Three chunks give a first, a middle and a last one, so an error in joining at either end
    // would show.
    ASSERT_GE(chunks.size(), 3U);

    ::testing::internal::CaptureStdout();
    const auto samples = s_engine->generate(text, REFERENCE, 10);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(samples) << samples.error().message;
    Samples expected;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // The prompt and the tail are decoded with every chunk, so each adds all 8 samples; three
        // chunks would give 24.
        expected.insert(expected.end(), THREE_TOKENS.begin(), THREE_TOKENS.end());
        EXPECT_THAT(out, HasSubstr("[codec_tts] generating chunk " + std::to_string(i + 1) + "/" +
                                   std::to_string(chunks.size()) + " (" +
                                   std::to_string(chunks[i].size()) + " chars)\n"));
    }
    EXPECT_EQ(*samples, expected);
    EXPECT_THAT(out, HasSubstr("[codec_tts] splitting " + std::to_string(text.size()) +
                               " chars into " + std::to_string(chunks.size()) + " chunks\n"));
}

// A limit of 0 generates nothing beyond the framing tokens, and that is an error, not an empty
// success.
TEST_F(Generation, NoStepLeavesNoSpeechToken) {
    const auto samples = s_engine->generate("Hello World!", REFERENCE, 0);
    ASSERT_FALSE(samples);
    EXPECT_EQ(samples.error().message, "no speech tokens generated (only start/stop tokens)");
}

struct DecodeCase {
    const char* name;
    std::vector<std::int64_t> tokens;
    Samples expected;  // empty: refused
};

// Takes the shared engine from Generation and adds only the parameter; WithParamInterface is used
// because TestWithParam would bring in a second Test base.
class Decode : public Generation, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decode, DropsOneStartAndOneStopAndAddsThePromptAndTail) {
    // Prompt tokens 7 8 9 with zeros for the rest of the speaker data, so the decoder adds nothing
    // and the samples equal the tokens.
    SpeakerConditioning conditioning{
        {}, {{1, 3}, {7, 8, 9}}, {{1, 4}, {0, 0, 0, 0}}, {{1, 2, 3}, std::vector<float>(6, 0.0F)}};
    const auto samples = s_engine->decode(GetParam().tokens, conditioning);
    if (GetParam().expected.empty()) {
        ASSERT_FALSE(samples);
        EXPECT_EQ(samples.error().message, "no speech tokens generated (only start/stop tokens)");
        return;
    }
    ASSERT_TRUE(samples) << samples.error().message;
    EXPECT_EQ(*samples, GetParam().expected);
}

// A 6561 at the front and a 6562 at the back are dropped, so 6561 10 6562 leaves 10 between the
// prompt and the tail. A 6562 that is not last stays, and a list without a stop token, cut off by
// the limit, is taken as it is.
INSTANTIATE_TEST_SUITE_P(
    Tokens, Decode,
    ::testing::Values(
        DecodeCase{"start_and_stop", {6561, 6562}, {}}, DecodeCase{"stop_only", {6562}, {}},
        DecodeCase{"start_only", {6561}, {}}, DecodeCase{"none", {}, {}},
        DecodeCase{"framed", {6561, 10, 6562}, {7, 8, 9, 10, 4299, 4299, 4299}},
        DecodeCase{"limit_reached", {10, 11}, {7, 8, 9, 10, 11, 4299, 4299, 4299}},
        DecodeCase{"stop_inside_is_kept", {6562, 10}, {7, 8, 9, 6562, 10, 4299, 4299, 4299}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Needs models of its own, whose prompt tokens are floats. Loading accepts them; the mismatch only
// comes out when the encoder's output is read.
TEST(EncodeSpeaker, RefusesAPromptOfAnotherElementType) {
    const CodecModels models({"--float-prompt"});
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    const auto conditioning = engine->encode_speaker(REFERENCE);
    ASSERT_FALSE(conditioning);
    EXPECT_THAT(conditioning.error().message,
                ::testing::StartsWith("failed to extract prompt_token: "));
}

}  // namespace
}  // namespace tolvane::local_tts_codec
