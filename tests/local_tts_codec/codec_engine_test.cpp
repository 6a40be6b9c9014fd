/*
 * Checks how the codec engine is configured and loaded, from thread counts and CUDA option lists
 * up to whole engines built from tiny generated graphs. The loading tests make a CodecModels
 * folder, script a FakeEnvironment where the environment matters, and compare the engine's flags
 * with what was printed or logged. load_codec_engine lets the environment choose between CPU and
 * CUDA, while load_with_plan takes that choice from the caller and load_cpu takes no plan. A
 * CapturedLog has to exist before the load whose messages it is to catch.
 */
#include "local_tts_codec/codec_engine.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "local_tts_codec/codec_models.hpp"
#include "local_tts_codec/codec_session.hpp"
#include "local_tts_codec/fake_environment.hpp"
#include "support/captured_log.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecModels;
using testing::FakeEnvironment;
using ::testing::HasSubstr;
using ::testing::Not;

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// An empty processors value stands for a machine whose processor count is unknown; the table
// expects the lower bound of 2 for both pools then.
struct ThreadCase {
    std::optional<unsigned> processors;
    int small;
    int large;
};

class ThreadCountsFor : public ::testing::TestWithParam<ThreadCase> {};

// Both counts follow the processor count within their own bounds: 6 processors give 4 small and 6
// large threads, 15 give 4 and 8, and 1 is raised to 2 for both.
TEST_P(ThreadCountsFor, ClampSmallTo2To4AndLargeTo2To8) {
    const ThreadCounts counts = thread_counts(GetParam().processors);
    EXPECT_EQ(counts.small, GetParam().small);
    EXPECT_EQ(counts.large, GetParam().large);
}

INSTANTIATE_TEST_SUITE_P(Values, ThreadCountsFor,
                         ::testing::Values(ThreadCase{std::nullopt, 2, 2}, ThreadCase{1, 2, 2},
                                           ThreadCase{2, 2, 2}, ThreadCase{3, 3, 3},
                                           ThreadCase{6, 4, 6}, ThreadCase{15, 4, 8}));

TEST(CudaProviderOptions, SetTheLimitAndTheSearchOnlyWhenAsked) {
    using Options = std::vector<std::pair<std::string, std::string>>;
    // A limit of 0 means no limit, so gpu_mem_limit is left out rather than sent as "0". The lists
    // are compared as vectors, so the order of the options counts as well.
    EXPECT_EQ(cuda_provider_options({.device_id = 1,
                                     .mem_limit_bytes = 0,
                                     .tf32 = false,
                                     .conv1d_pad_to_nc1d = true,
                                     .conv_algo_heuristic = true}),
              (Options{{"device_id", "1"},
                       {"use_tf32", "0"},
                       {"cudnn_conv1d_pad_to_nc1d", "1"},
                       {"cudnn_conv_algo_search", "HEURISTIC"}}));
    // The reverse case: 1 << 20 is written in decimal as 1048576, and without the heuristic the
    // search option is left out, whereas the two plain switches are written as "0" or "1" either
    // way.
    EXPECT_EQ(cuda_provider_options({.device_id = 0,
                                     .mem_limit_bytes = 1 << 20,
                                     .tf32 = true,
                                     .conv1d_pad_to_nc1d = false,
                                     .conv_algo_heuristic = false}),
              (Options{{"device_id", "0"},
                       {"use_tf32", "1"},
                       {"cudnn_conv1d_pad_to_nc1d", "0"},
                       {"gpu_mem_limit", "1048576"}}));
}

TEST(EnginePlanText, NamesTheRecordsAndFieldsInOrder) {
    EnginePlan plan;
    // Only device_id is set, so the text also pins the defaults of the other CudaEpConfig fields:
    // no memory limit and each switch off.
    plan.language_model = CudaEpConfig{.device_id = 2};
    plan.profile_prefix = "run";
    EXPECT_EQ(debug_text(plan),
              "EnginePlan { speech_encoder: None, embed_tokens: None, language_model: "
              "Some(CudaEpConfig { device_id: 2, mem_limit_bytes: 0, tf32: false, "
              "conv1d_pad_to_nc1d: false, conv_algo_heuristic: false }), cond_decoder: None, "
              "profile_prefix: Some(\"run\") }");
}

TEST(LoadCpu, BuildsEverySessionOnTheCpuAndCountsTheLayers) {
    const CodecModels models({"--layers", "3"});
    // The counts depend on the machine running the test, so the expected last line is built from
    // them instead of from fixed numbers.
    const ThreadCounts threads = thread_counts();
    ::testing::internal::CaptureStdout();
    auto engine = CodecEngine::load_cpu(models.dir());
    // The capture is ended before the first ASSERT: an early return with it still open would make
    // the next CaptureStdout in this process fail.
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_EQ(engine->num_hidden_layers(), 3U);
    EXPECT_FALSE(engine->cuda_planned());
    EXPECT_FALSE(engine->lm_fp16());
    EXPECT_EQ(engine->cuda_device(), 0);
    const std::string dir = models.dir().string();
    // The whole output is compared, which fixes the load order of the four graphs and puts the
    // layer count after the last of them.
    EXPECT_EQ(out, "[codec_tts] loading engine from " + dir + "\n" + "[codec_tts] loading " + dir +
                       "/speech_encoder.onnx\n" + "[codec_tts] loading " + dir +
                       "/embed_tokens.onnx\n" + "[codec_tts] loading " + dir +
                       "/language_model.onnx\n" + "[codec_tts] loading " + dir +
                       "/conditional_decoder.onnx\n" +
                       "[codec_tts] language model has 3 hidden layers\n" +
                       "[codec_tts] engine loaded (" + std::to_string(threads.small) + "/" +
                       std::to_string(threads.large) + " threads)\n");
}

// The layer count comes from the model's cache inputs; a graph with none loads normally and
// reports 0 instead of failing.
TEST(LoadCpu, AModelWithoutCacheInputsHasNoLayers) {
    const CodecModels models({"--layers", "0"});
    auto engine = CodecEngine::load_cpu(models.dir());
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_EQ(engine->num_hidden_layers(), 0U);
}

TEST(LoadCpu, FailsOnAMissingModelOrTokenizer) {
    const CodecModels models;
    std::filesystem::remove(models.dir() / "tokenizer.json");
    auto no_tokenizer = CodecEngine::load_cpu(models.dir());
    ASSERT_FALSE(no_tokenizer);
    EXPECT_EQ(no_tokenizer.error(),
              "failed to load tokenizer: No such file or directory (os error 2)");

    // tokenizer.json is still gone at this point, so getting the decoder's error shows that the
    // sessions are built before the tokenizer is read.
    std::filesystem::remove(models.dir() / "conditional_decoder.onnx");
    auto no_decoder = CodecEngine::load_cpu(models.dir());
    ASSERT_FALSE(no_decoder);
    EXPECT_THAT(no_decoder.error(), ::testing::StartsWith("onnxruntime error: "));
    EXPECT_THAT(no_decoder.error(), HasSubstr("conditional_decoder.onnx"));
}

TEST(LoadCodecEngine, WithoutTheOptInLoadsCpuOnly) {
    const CodecModels models;
    const FakeEnvironment env;
    const tolvane::testing::CapturedLog log("off,tts=info");
    auto engine = load_codec_engine(models.dir(), env.get());
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_FALSE(engine->cuda_planned());
    EXPECT_THAT(log.text(), HasSubstr("codec: tts-cuda compiled, TOLVANE_TTS_CUDA opt-in absent — "
                                      "CPU execution provider (dark launch)"));
    // No session may report its execution provider here; those lines belong to a load that follows
    // a CUDA plan.
    EXPECT_THAT(log.text(), Not(HasSubstr("codec session on")));
}

TEST(LoadCodecEngine, TheOptInWithoutACudaProviderFallsBackPerSession) {
    const CodecModels models;
    FakeEnvironment env;
    env.variables["TOLVANE_TTS_CUDA"] = "on";
    env.variables["TOLVANE_TTS_CUDA_DEVICE"] = "2";
    const tolvane::testing::CapturedLog log("off,tts=info");
    auto engine = load_codec_engine(models.dir(), env.get());
    ASSERT_TRUE(engine) << engine.error();
    // cuda_planned and cuda_device tell what was asked for, not what was obtained: both keep the
    // plan's values although each of the four sessions ends up on the CPU.
    EXPECT_TRUE(engine->cuda_planned());
    EXPECT_EQ(engine->cuda_device(), 2);
    EXPECT_FALSE(engine->lm_fp16());
    const std::string text = log.text();
    EXPECT_THAT(text, HasSubstr("codec: TOLVANE_TTS_CUDA opt-in active — loading with CUDA "
                                "execution provider device=2"));
    EXPECT_THAT(text, HasSubstr("codec: loading engine with CUDA plan"));
    // Four fallbacks and four CPU sessions, one pair per graph, show that a failed CUDA attempt
    // does not decide for the sessions after it.
    EXPECT_EQ(count_of(text, "codec CUDA EP unavailable; CPU fallback for this session"), 4U);
    EXPECT_EQ(count_of(text, "codec session on CPU EP"), 4U);
    for (const char* file : {"speech_encoder.onnx", "embed_tokens.onnx", "language_model.onnx",
                             "conditional_decoder.onnx"}) {
        EXPECT_THAT(text, HasSubstr(std::string("codec session on CPU EP session=") + file));
    }
    EXPECT_THAT(text, HasSubstr("codec: language-model precision selected fp16=false "
                                "file=language_model.onnx"));
}

TEST(LoadCodecEngine, TheStickyFlagKeepsTheCpuDespiteTheOptIn) {
    const CodecModels models;
    FakeEnvironment env;
    env.variables["TOLVANE_TTS_CUDA"] = "1";
    // The opt-in is present, so only the flag can keep this load on the CPU.
    env.sticky->set();
    const tolvane::testing::CapturedLog log("off,tts=info");
    auto engine = load_codec_engine(models.dir(), env.get());
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_FALSE(engine->cuda_planned());
    const std::string text = log.text();
    const auto sticky = text.find("codec: sticky-CPU set by an earlier run-time CUDA failure");
    const auto dark = text.find("opt-in absent — CPU execution provider (dark launch)");
    ASSERT_NE(sticky, std::string::npos) << text;
    ASSERT_NE(dark, std::string::npos) << text;
    // The log must give the reason first: the dark-launch line speaks of an absent opt-in, which
    // would mislead a reader who had not yet seen the sticky line.
    EXPECT_LT(sticky, dark);
}

TEST(LoadWithPlan, TheFp16ModelNeedsItsDataFile) {
    const CodecModels models;
    models.add_fp16();
    FakeEnvironment env;
    // The fp16 choice comes from the environment even when the plan is empty, so an engine can use
    // the fp16 model with no CUDA planned.
    env.variables["TOLVANE_TTS_CUDA_FP16"] = "1";
    {
        // The inner scope destroys this engine before its data file is removed below.
        auto engine = CodecEngine::load_with_plan(models.dir(), EnginePlan{}, env.get());
        ASSERT_TRUE(engine) << engine.error();
        EXPECT_TRUE(engine->lm_fp16());
        EXPECT_FALSE(engine->cuda_planned());
    }
    // The graph file itself stays. Losing just the data file is enough to go back to
    // language_model.onnx, with a warning rather than an error.
    std::filesystem::remove(models.dir() / "language_model_fp16.onnx_data");
    const tolvane::testing::CapturedLog log("off,tts=info");
    auto engine = CodecEngine::load_with_plan(models.dir(), EnginePlan{}, env.get());
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_FALSE(engine->lm_fp16());
    EXPECT_THAT(log.text(), HasSubstr("[WARN] [tts] codec: fp16 eligible but "
                                      "language_model_fp16.onnx(_data) absent — staying fp32 dir=" +
                                      models.dir().string()));
    EXPECT_THAT(log.text(), HasSubstr("file=language_model.onnx"));
}

TEST(LoadWithPlan, TheFp16SwitchOffIgnoresTheFp16Model) {
    const CodecModels models;
    models.add_fp16();
    FakeEnvironment env;
    env.cuda_device = true;
    // The fp16 files are in place, so the switch alone keeps the engine on fp32. Its value is in
    // capitals, which must work as well, and the warning about absent files must not appear.
    env.variables["TOLVANE_TTS_CUDA_FP16"] = "OFF";
    const tolvane::testing::CapturedLog log("off,tts=info");
    auto engine = CodecEngine::load_with_plan(models.dir(), EnginePlan{}, env.get());
    ASSERT_TRUE(engine) << engine.error();
    EXPECT_FALSE(engine->lm_fp16());
    EXPECT_THAT(log.text(), Not(HasSubstr("fp16 eligible")));
}

TEST(LoadWithPlan, AProfilePrefixProfilesEverySessionUnderItsLabel) {
    const CodecModels models;
    EnginePlan plan;
    plan.profile_prefix = (models.dir() / "profile").string();
    {
        // The engine has to be gone before the folder is scanned, because ONNX Runtime completes a
        // session's profile when the session is destroyed.
        auto engine = CodecEngine::load_with_plan(models.dir(), plan, FakeEnvironment().get());
        ASSERT_TRUE(engine) << engine.error();
    }
    std::vector<std::string> labels;
    for (const auto& entry : std::filesystem::directory_iterator(models.dir())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("profile_")) labels.push_back(name);
    }
    for (const char* label : {"profile_speech_encoder", "profile_embed_tokens",
                              "profile_language_model", "profile_cond_decoder"}) {
        // Only the start of the name is compared, since ONNX Runtime appends a timestamp to the
        // prefix. The labels follow the plan's field names, hence cond_decoder for
        // conditional_decoder.onnx.
        EXPECT_TRUE(std::ranges::any_of(labels, [&](const std::string& name) {
            return name.starts_with(label);
        })) << label;
    }
}

// With CUDA planned for the session, a missing file first looks like a failed CUDA attempt and
// logs the fallback. The CPU attempt then fails on the same file, and that error is the one
// returned.
TEST(LoadWithPlan, AMissingModelFailsAfterItsCudaAttempt) {
    const CodecModels models;
    std::filesystem::remove(models.dir() / "embed_tokens.onnx");
    FakeEnvironment env;
    const tolvane::testing::CapturedLog log("off,tts=info");
    auto engine =
        CodecEngine::load_with_plan(models.dir(), EnginePlan::all_on(CudaEpConfig{}), env.get());
    ASSERT_FALSE(engine);
    EXPECT_THAT(engine.error(), ::testing::StartsWith("onnxruntime error: "));
    EXPECT_THAT(log.text(), HasSubstr("CPU fallback for this session session=embed_tokens.onnx"));
}

}  // namespace
}  // namespace tolvane::local_tts_codec
