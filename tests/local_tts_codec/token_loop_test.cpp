/*
 * Runs the codec's token loop on small scripted models whose answers are known in advance. Each
 * test writes a model folder, loads an engine from it and compares the tokens, the printed
 * progress, the warnings or the error text. The cases cover the cache kept on the host as well as
 * the one kept on a device; for the latter, a single step is also run on host memory, so that its
 * bindings can be checked without CUDA.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "local_tts_codec/codec_engine.hpp"
#include "local_tts_codec/codec_models.hpp"
#include "local_tts_codec/fake_environment.hpp"
#include "local_tts_codec/token_choice.hpp"
#include "onnx_runtime/io_binding.hpp"
#include "support/captured_log.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecModels;
using testing::FakeEnvironment;
using ::testing::HasSubstr;
using ::testing::Not;
using Tokens = std::vector<std::int64_t>;

// Lets through only warnings from the engine, so an empty log means that the loop did not warn.
constexpr const char* WARN_TARGET = "off,studio_lib::local_tts_codec::engine=warn";

// The smallest conditioning that fits the scripted models. The first array has two positions of
// width 4 and is joined in front of the text embeddings, so its width has to match theirs.
SpeakerConditioning conditioning() {
    return {{{1, 2, 4}, std::vector<float>(8, -1.0F)},
            {{1, 3}, {7, 8, 9}},
            {{1, 4}, {0, 0, 0, 0}},
            {{1, 2, 3}, std::vector<float>(6, 0.0F)}};
}

std::string limit_warning(std::size_t max_tokens) {
    return "codec: max_new_tokens (" + std::to_string(max_tokens) +
           ") reached without stop token, truncating";
}

// The scripted model answers 100, 101, 102 and so on, one per step, until its stop step.
Tokens counting_from_100(std::size_t count) {
    Tokens tokens(count);
    for (std::size_t i = 0; i < count; ++i) tokens[i] = 100 + static_cast<std::int64_t>(i);
    return tokens;
}

struct LoopCase {
    const char* name;
    std::vector<std::string> script;
    std::size_t max_tokens;
    Tokens expected;
    bool warns;
};

class TokenLoop : public ::testing::TestWithParam<LoopCase> {};

// The expected tokens prove the number of steps as well as their order. The log is checked in both
// directions: a warning at the limit, and silence when the stop token came in time.
TEST_P(TokenLoop, StopsAtTheStopTokenOrTheLimit) {
    const CodecModels models(GetParam().script);
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    const tolvane::testing::CapturedLog log(WARN_TARGET);
    const auto tokens =
        engine->generate_tokens("Hello World!", conditioning(), GetParam().max_tokens);
    ASSERT_TRUE(tokens) << tokens.error().message;
    EXPECT_EQ(*tokens, GetParam().expected);
    if (GetParam().warns) {
        EXPECT_THAT(log.text(), HasSubstr(limit_warning(GetParam().max_tokens)));
    } else {
        EXPECT_EQ(log.text(), "");
    }
}

// The stop token is part of the returned tokens, so the expected list has to end with it.
Tokens with_stop(Tokens tokens) {
    tokens.push_back(STOP_SPEECH_TOKEN);
    return tokens;
}

// With --stop-after 4 the answers are 100, 101, 102 and the stop token. A limit of 4 still lets
// that fourth step through, so nothing is cut and no warning is due. With --stop-after 6 and a
// limit of 5 the loop ends at 104 and warns. A limit of 0 runs no step, yet it counts as reaching
// the limit.
INSTANTIATE_TEST_SUITE_P(
    Scripts, TokenLoop,
    ::testing::Values(
        LoopCase{"stop_at_once", {"--stop-after", "1"}, 10, {STOP_SPEECH_TOKEN}, false},
        // Several steps through the cache of three layers, which the graph checks.
        LoopCase{"stop_after_four",
                 {"--stop-after", "4", "--layers", "3"},
                 10,
                 with_stop(counting_from_100(3)),
                 false},
        LoopCase{"stop_on_the_last_allowed_step",
                 {"--stop-after", "4"},
                 4,
                 with_stop(counting_from_100(3)),
                 false},
        LoopCase{"never_stop", {"--never-stop"}, 5, counting_from_100(5), true},
        LoopCase{"limit_before_the_stop", {"--stop-after", "6"}, 5, counting_from_100(5), true},
        LoopCase{"no_step", {"--stop-after", "1"}, 0, {}, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TokenLoopProgress, PrintsEveryHundredStepsAfterTheFirst) {
    const CodecModels models({"--never-stop", "--layers", "1"});
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    // This run ends at its limit, which would log a warning; the filter drops it, as only the
    // printed lines matter here.
    const tolvane::testing::CapturedLog quiet("off");
    ::testing::internal::CaptureStdout();
    const auto tokens = engine->generate_tokens("Hello World!", conditioning(), 250);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(tokens) << tokens.error().message;
    EXPECT_EQ(tokens->size(), 250U);
    // Steps count from 0 and the line is printed after the token is added, so step 100 reports 101
    // tokens. Step 0 prints nothing, and the last line comes after step 249.
    EXPECT_EQ(out,
              "[codec_tts] tokenized 12 chars → 5 tokens\n"
              "[codec_tts] AR step 100/250, 101 tokens generated\n"
              "[codec_tts] AR step 200/250, 201 tokens generated\n"
              "[codec_tts] AR loop done: 250 tokens generated\n");
}

TEST(TokenLoopPenalty, CountsEveryEarlierOccurrence) {
    // 100 beats 101 by 1.0 to 0.9 at every step unless its repetitions are penalised.
    const CodecModels models({"--repeat"});
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    const auto tokens = engine->generate_tokens("he", conditioning(), 5);
    ASSERT_TRUE(tokens) << tokens.error().message;
    // Penalised scores of 100 and 101 by step: 1.0 and 0.9, 0.83 and 0.9, 0.83 and 0.75, 0.69 and
    // 0.75, 0.69 and 0.63. The fourth step is the telling one: a penalty applied once per distinct
    // token would leave 100 at 0.83 and pick it again.
    EXPECT_EQ(*tokens, (Tokens{100, 101, 100, 101, 100}));
}

TEST(TokenLoopFp16, TheNaiveSwitchKeepsTheCacheOnTheHostInHalfPrecision) {
    const CodecModels models;
    models.add_fp16({"--stop-after", "3"});
    FakeEnvironment env;
    env.variables["TOLVANE_TTS_CUDA_FP16"] = "1";
    // Without this second switch the fp16 model would use the device cache, which needs a CUDA
    // device.
    env.variables["TOLVANE_TTS_CUDA_NAIVE_KV"] = "on";
    auto engine = CodecEngine::load_with_plan(models.dir(), EnginePlan{}, env.get());
    ASSERT_TRUE(engine) << engine.error();
    ASSERT_TRUE(engine->lm_fp16());
    ::testing::internal::CaptureStdout();
    const auto tokens = engine->generate_tokens("Hello World!", conditioning(), 10);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(tokens) << tokens.error().message;
    EXPECT_EQ(*tokens, with_stop(counting_from_100(2)));
    EXPECT_THAT(out, HasSubstr("[codec_tts] tokenized 12 chars → 5 tokens\n"));
    // The device path marks its first printed line with device-KV, so the missing mark shows that
    // the host path ran.
    EXPECT_THAT(out, Not(HasSubstr("device-KV")));
}

TEST(TokenLoopErrors, AConditioningOfAnotherWidthCannotBeJoined) {
    const CodecModels models;
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    SpeakerConditioning narrow = conditioning();
    // Width 3 against the model's 4. The text gives five tokens, hence [1, 5, 4] in the message,
    // and the conditioning is named first because it goes in front.
    narrow.cond_emb = {{1, 2, 3}, std::vector<float>(6, -1.0F)};
    const auto tokens = engine->generate_tokens("Hello World!", narrow, 10);
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().message,
              "concat error: shapes [1, 2, 3] and [1, 5, 4] cannot be joined along axis 1");
}

TEST(TokenLoopErrors, ARunFailureEndsTheLoopWithTheRuntimesText) {
    // The model still loads; the named node fails only when the graph is run, so the error comes
    // out of the loop and not out of load_cpu.
    const CodecModels models({"--fail-node", "broken_step"});
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    const auto tokens = engine->generate_tokens("Hello World!", conditioning(), 10);
    ASSERT_FALSE(tokens);
    EXPECT_THAT(tokens.error().message, ::testing::StartsWith("onnxruntime error: "));
    EXPECT_THAT(tokens.error().message, HasSubstr("broken_step"));
}

// The fp16 model loaded without the naive switch keeps its cache on the device.
struct Fp16Engine {
    explicit Fp16Engine(const std::vector<std::string>& fp16_arguments) {
        models.add_fp16(fp16_arguments);
        env.variables["TOLVANE_TTS_CUDA_FP16"] = "1";
        auto loaded = CodecEngine::load_with_plan(models.dir(), EnginePlan{}, env.get());
        // A constructor cannot use ASSERT, which returns from the function. The exception ends the
        // test with the load error as its text.
        if (!loaded) throw std::runtime_error(loaded.error());
        engine.emplace(std::move(*loaded));
    }

    CodecModels models;
    FakeEnvironment env;
    // Optional because the engine can be loaded only after the constructor has added the fp16
    // files and set the variable. Declared last, it is destroyed before the models and the
    // environment.
    std::optional<CodecEngine> engine;
};

// Loading and tokenizing succeed without CUDA; the failure comes when the loop asks for device
// memory for its cache. It is returned as an error, with no silent change to the host path.
TEST(TokenLoopDevice, WithoutACudaDeviceTheLoopFailsBeforeItsFirstStep) {
    Fp16Engine fp16({"--stop-after", "3"});
    ::testing::internal::CaptureStdout();
    const auto tokens = fp16.engine->generate_tokens("Hello World!", conditioning(), 10);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(tokens);
    EXPECT_THAT(tokens.error().message,
                ::testing::StartsWith("codec CUDA device-KV: CUDA allocator failed: "));
    // The whole output is compared, so a progress or closing line from the loop would fail the
    // test.
    EXPECT_EQ(out, "[codec_tts] tokenized 12 chars → 5 tokens (device-KV fp16)\n");
}

// The device step on host memory: the same binding, runs and outputs as on CUDA.
class DeviceStepOnHost : public ::testing::Test {
protected:
    // Builds by hand what the loop would pass to its first step. It returns Expected because TRY
    // hands any failure on to the caller, where the test reports it.
    static ort::Expected<DeviceLmStep> first_step(const CodecEngine& engine) {
        // Both descriptions name the CPU, one as the device and one as the host side, so the step
        // can tell them apart while all its memory is reachable here.
        const auto device = TRY(ort::MemoryInfo::create("Cpu", 0, ort::MemoryKind::Device));
        const auto host = TRY(ort::MemoryInfo::create("Cpu", 0, ort::MemoryKind::CpuOutput));
        KvCache cache;
        // The third axis counts the cached positions. It starts at 0, so the cache holds no data,
        // but each layer still needs a key and a value of this shape and of the model's element
        // type.
        const std::int64_t empty[] = {1, 16, 0, 64};
        for (std::size_t i = 0; i < engine.num_hidden_layers(); ++i) {
            auto key = TRY(ort::Value::allocate(ort::ElementType::Float16, empty));
            auto value = TRY(ort::Value::allocate(ort::ElementType::Float16, empty));
            cache.layers.emplace_back(std::move(key), std::move(value));
        }
        // Three positions of token 5 after no cache: the script answers 100.
        const FloatArray embeds{{1, 3, 4}, std::vector<float>(12, 5.0F)};
        // The mask covers cached plus new positions, here 0 + 3.
        const std::vector<std::int64_t> mask(3, 1);
        const std::vector<std::int64_t> positions{0, 1, 2};
        // The cache is moved in, as the step takes it over and hands back the grown one in its
        // result.
        return engine.lm_step_device(embeds, mask, positions, std::move(cache), device, host);
    }
};

TEST_F(DeviceStepOnHost, ReturnsTheLogitsAndTheGrownCache) {
    Fp16Engine fp16({"--layers", "2"});
    const auto step = first_step(*fp16.engine);
    ASSERT_TRUE(step) << step.error().message;
    EXPECT_EQ(step->logits.shape, (std::vector<std::int64_t>{1, 3, 6563}));
    // There is a row of 6563 logits for each of the three positions, and only the last row decides
    // the next token.
    EXPECT_EQ(pick_next_token(std::span(step->logits.data).last(6563)), 100);
    ASSERT_EQ(step->cache.layers.size(), 2U);
    for (const auto& [key, value] : step->cache.layers) {
        // The three new positions are added to the empty cache, so the third axis goes from 0 to
        // 3. The values stay in Float16, ready to be passed to the next step.
        EXPECT_EQ(key.shape(), (std::vector<std::int64_t>{1, 16, 3, 64}));
        EXPECT_EQ(value.element_type(), ort::ElementType::Float16);
    }
}

TEST_F(DeviceStepOnHost, AMissingCacheOutputIsNamed) {
    // The graph lacks one of the cache outputs that the step expects. The step must report which
    // one by name instead of returning a cache with a gap.
    Fp16Engine fp16({"--drop-output", "present.0.value"});
    const auto step = first_step(*fp16.engine);
    ASSERT_FALSE(step);
    EXPECT_EQ(step.error().message, "missing present.0.value output");
}

}  // namespace
}  // namespace tolvane::local_tts_codec
