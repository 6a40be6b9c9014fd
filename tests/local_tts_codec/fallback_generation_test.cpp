/*
 * Exercises generate_with_fallback, which generates with the engine in a slot and, after a
 * run-time CUDA failure of a planned engine, sets the sticky CPU flag, puts a CPU-only engine in
 * the slot and tries once more. The tables at the top fix which errors count as such a failure.
 * The tests after them load tiny models with a node that fails on purpose, then look at the
 * result, the slot, the flag and the log together. The flag belongs to the FakeEnvironment the
 * engine was loaded with, so it outlasts the engine that set it.
 */
#include "local_tts_codec/fallback_generation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "local_tts_codec/codec_models.hpp"
#include "local_tts_codec/fake_environment.hpp"
#include "support/captured_log.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecModels;
using testing::FakeEnvironment;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<float> REFERENCE = {0.25F, 0.75F};
// Tokens 7 8 9 from the prompt, 100 101 generated and three 4299 at the end, each raised by 4 x
// 0.5 = 2 because the reference's mean is 0.5. That makes 8 samples, the count the success line in
// the log names.
const std::vector<float> THREE_TOKENS = {9, 10, 11, 102, 103, 4301, 4301, 4301};
// Shared by the test that expects the warning and the one that rules it out, so a change of
// wording cannot leave the second passing for nothing.
constexpr const char* REBUILD_WARNING =
    "codec CUDA generation failed at run time; rebuilding CPU-only and retrying once";

struct FailureCase {
    // Empty when the error carries no runtime code; the message then decides alone.
    std::optional<ort::ErrorCode> code;
    const char* message;
    bool provider;
};

class CudaRuntimeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CudaRuntimeFailure, IsDecidedByTheRuntimesCodeThenByTheLibraryNames) {
    const ort::Error failure{GetParam().message, GetParam().code};
    EXPECT_EQ(is_cuda_runtime_failure(failure), GetParam().provider);
}

using ort::ErrorCode;

// Library names count in any letter case, as cuBLAS and curand show. The kernel image sentence
// counts although it names no library, while a bare out of memory does not, since it does not say
// whose memory ran out.
INSTANTIATE_TEST_SUITE_P(
    WithoutACode, CudaRuntimeFailure,
    ::testing::Values(FailureCase{{}, "CUDNN_STATUS_EXECUTION_FAILED", true},
                      FailureCase{
                          {}, "no kernel image is available for execution on the device", true},
                      FailureCase{{}, "CUDA error cudaErrorLaunchFailure", true},
                      FailureCase{{}, "cuBLAS handle", true}, FailureCase{{}, "CUFFT plan", true},
                      FailureCase{{}, "curand state", true},
                      FailureCase{{}, "out of memory", false},
                      FailureCase{{}, "failed to extract logits: shape", false}));

// These codes say too little by themselves, so the message still decides: Fail with CUDNN in the
// text is a CUDA failure, Fail with Invalid fetch is not.
INSTANTIATE_TEST_SUITE_P(
    GenericCodes, CudaRuntimeFailure,
    ::testing::Values(FailureCase{ErrorCode::Fail, "CUDNN failure 4", true},
                      FailureCase{ErrorCode::Fail, "Invalid fetch", false},
                      FailureCase{ErrorCode::RuntimeException, "out of memory", false},
                      FailureCase{ErrorCode::RuntimeException,
                                  "no kernel image is available for execution on the device", true},
                      FailureCase{ErrorCode::EngineError, "CUBLAS_STATUS_ALLOC_FAILED", true}));

// This code is enough by itself, even with an empty message.
INSTANTIATE_TEST_SUITE_P(TheProvidersCode, CudaRuntimeFailure,
                         ::testing::Values(FailureCase{ErrorCode::EpFail,
                                                       "the provider failed to run the node", true},
                                           FailureCase{ErrorCode::EpFail, "", true}));

// Codes that say the model or its inputs are at fault, whatever the words name.
INSTANTIATE_TEST_SUITE_P(
    OtherCodes, CudaRuntimeFailure,
    ::testing::Values(
        FailureCase{ErrorCode::InvalidArgument, "input 'cuda_mask' has wrong shape", false},
        FailureCase{ErrorCode::NoSuchFile, "Load model from /models/cuda/lm.onnx failed", false},
        FailureCase{ErrorCode::NotImplemented, "no CUDA kernel for the node", false},
        FailureCase{ErrorCode::InvalidGraph, "node cudnn_conv has no input", false},
        FailureCase{ErrorCode::ModelLoaded, "CUDA session already loaded", false},
        FailureCase{ErrorCode::NoModel, "cublas", false},
        FailureCase{ErrorCode::InvalidProtobuf, "cufft", false},
        FailureCase{ErrorCode::Other, "curand", false}));

// An engine planned on CUDA (the provider is missing here, so every session
// runs on the CPU) whose fp16 language model fails at every run inside a node
// named `fail_node` (none: a working model, on the device cache); the fp32
// language model it is rebuilt with works.
struct PlannedEngine {
    explicit PlannedEngine(const std::optional<std::string>& fail_node)
        : models({"--stop-after", "3"}) {
        // FakeEnvironment reports no CUDA device, which would leave half precision off; the switch
        // forces it so that the fp16 language model is the one loaded.
        env.variables["TOLVANE_TTS_CUDA_FP16"] = "1";
        if (fail_node) {
            models.add_fp16({"--fail-node", *fail_node});
            // With the device cache the fp16 run ends in an allocator error here, as the test
            // without a failing node expects. The naive cache lets the run reach the named node
            // instead.
            env.variables["TOLVANE_TTS_CUDA_NAIVE_KV"] = "1";
        } else {
            models.add_fp16();
        }
        // The plan is passed in directly, so the engine is planned although TOLVANE_TTS_CUDA is
        // not set.
        auto engine = CodecEngine::load_with_plan(models.dir(), EnginePlan::all_on(CudaEpConfig{}),
                                                  env.get());
        // ASSERT macros cannot be used in a constructor; the exception makes the test fail with
        // the load error as its text.
        if (!engine) throw std::runtime_error(engine.error());
        slot.emplace(std::move(*engine));
    }

    CodecModels models;
    FakeEnvironment env;
    // Declared last so that it is destroyed first: the engine was loaded with callbacks that read
    // env and a pointer to its flag.
    std::optional<CodecEngine> slot;
};

// The folder does not exist either, yet the error speaks of the slot, so an empty slot is refused
// before a load is tried.
TEST(GenerateWithFallback, AnEmptySlotIsNotInitialized) {
    std::optional<CodecEngine> slot;
    const auto samples = generate_with_fallback(slot, "/nowhere", "Hello", REFERENCE, 10);
    ASSERT_FALSE(samples);
    EXPECT_EQ(samples.error(), "codec engine not initialized");
}

// The node's name ends up in the error text, and CUBLAS in it makes the failure count as CUDA's.
// The rebuilt engine uses the fp32 language model, which has no failing node, so the retry gives
// the full samples.
TEST(GenerateWithFallback, ACudaFailureRebuildsCpuOnlyOnceAndRetries) {
    PlannedEngine planned("CUBLAS_step");
    // Both must hold at the start, or finding them false after the call would prove nothing about
    // the rebuild.
    ASSERT_TRUE(planned.slot->cuda_planned());
    ASSERT_TRUE(planned.slot->lm_fp16());
    const tolvane::testing::CapturedLog log("off,tts=info");
    const auto samples =
        generate_with_fallback(planned.slot, planned.models.dir(), "Hello World!", REFERENCE, 10);
    ASSERT_TRUE(samples) << samples.error();
    EXPECT_EQ(*samples, THREE_TOKENS);
    EXPECT_TRUE(planned.env.sticky->is_set());
    ASSERT_TRUE(planned.slot);
    EXPECT_FALSE(planned.slot->cuda_planned());
    EXPECT_FALSE(planned.slot->lm_fp16());
    // The first failure's text follows error=, so the cause stays in the log although the caller
    // gets a success.
    EXPECT_THAT(log.text(), HasSubstr(std::string("[WARN] [tts] ") + REBUILD_WARNING + " error="));
    EXPECT_THAT(log.text(), HasSubstr("CUBLAS_step"));
    EXPECT_THAT(log.text(), HasSubstr("[INFO] [tts] codec CPU fallback retry succeeded samples=8"));

    // The sticky flag now keeps later loads off CUDA.
    planned.env.variables["TOLVANE_TTS_CUDA"] = "1";
    EXPECT_FALSE(cuda_plan_from_env(planned.env.get()));
}

// No node is made to fail: the device cache itself cannot allocate without a CUDA device, and that
// failure takes the same way to the CPU.
TEST(GenerateWithFallback, TheDeviceCacheWithoutACudaDeviceEndsOnTheCpu) {
    PlannedEngine planned(std::nullopt);
    const tolvane::testing::CapturedLog log("off,tts=info");
    const auto samples =
        generate_with_fallback(planned.slot, planned.models.dir(), "Hello World!", REFERENCE, 10);
    ASSERT_TRUE(samples) << samples.error();
    EXPECT_EQ(*samples, THREE_TOKENS);
    EXPECT_TRUE(planned.env.sticky->is_set());
    EXPECT_FALSE(planned.slot->lm_fp16());
    EXPECT_THAT(log.text(), HasSubstr("error=codec CUDA device-KV: CUDA allocator failed: "));
}

TEST(GenerateWithFallback, ASecondFailureAfterTheRebuildIsReturned) {
    // The failing node is in the fp32 language model, which the CPU-only engine loads too, so the
    // retry fails just as the first run did.
    const CodecModels models({"--fail-node", "CUBLAS_step"});
    FakeEnvironment env;
    auto engine =
        CodecEngine::load_with_plan(models.dir(), EnginePlan::all_on(CudaEpConfig{}), env.get());
    ASSERT_TRUE(engine) << engine.error();
    std::optional<CodecEngine> slot(std::move(*engine));
    const tolvane::testing::CapturedLog log("off,tts=info");
    const auto samples = generate_with_fallback(slot, models.dir(), "Hello World!", REFERENCE, 10);
    ASSERT_FALSE(samples);
    EXPECT_THAT(samples.error(), HasSubstr("CUBLAS_step"));
    // The flag and the rebuilt CPU engine stay in place even though the retry failed; a later call
    // starts from the CPU engine.
    EXPECT_TRUE(env.sticky->is_set());
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->cuda_planned());
    EXPECT_THAT(log.text(), Not(HasSubstr("retry succeeded")));
}

TEST(GenerateWithFallback, AFailedRebuildKeepsTheOldEngine) {
    PlannedEngine planned("cuda_kernel");
    // Removed only after the engine has loaded, so generation still starts and it is the rebuild
    // that misses the file.
    std::filesystem::remove(planned.models.dir() / "speech_encoder.onnx");
    const CodecEngine* before = &*planned.slot;
    const auto samples =
        generate_with_fallback(planned.slot, planned.models.dir(), "Hello World!", REFERENCE, 10);
    ASSERT_FALSE(samples);
    // The caller gets the error of the failed load, not the CUDA failure that led to it.
    EXPECT_THAT(samples.error(), ::testing::StartsWith("onnxruntime error: "));
    EXPECT_THAT(samples.error(), HasSubstr("speech_encoder.onnx"));
    // The flag is set even when no new engine could be built, so later loads still stay off CUDA.
    EXPECT_TRUE(planned.env.sticky->is_set());
    ASSERT_TRUE(planned.slot);
    EXPECT_EQ(&*planned.slot, before);
    // This tells the old engine from a new one: a CPU-only rebuild would answer false.
    EXPECT_TRUE(planned.slot->cuda_planned());
}

struct NoRebuildCase {
    const char* name;
    const char* failure;  // --fail-node (a generic failure) or --refuse-node (an invalid argument)
    const char* node;
    bool planned;
};

class GenerateWithoutFallback : public ::testing::TestWithParam<NoRebuildCase> {};

TEST_P(GenerateWithoutFallback, ReturnsTheFailureUnchanged) {
    const CodecModels models({GetParam().failure, GetParam().node});
    FakeEnvironment env;
    auto engine = GetParam().planned
                      ? CodecEngine::load_with_plan(models.dir(),
                                                    EnginePlan::all_on(CudaEpConfig{}), env.get())
                      : CodecEngine::load_cpu(models.dir(), env.get());
    ASSERT_TRUE(engine) << engine.error();
    std::optional<CodecEngine> slot(std::move(*engine));
    const tolvane::testing::CapturedLog log("off,tts=info");
    const auto samples = generate_with_fallback(slot, models.dir(), "Hello World!", REFERENCE, 10);
    ASSERT_FALSE(samples);
    EXPECT_THAT(samples.error(), HasSubstr(GetParam().node));
    // The flag must stay clear, since one set here would keep later loads off CUDA for a failure
    // that was not CUDA's.
    EXPECT_FALSE(env.sticky->is_set());
    EXPECT_EQ(slot->cuda_planned(), GetParam().planned);
    EXPECT_THAT(log.text(), Not(HasSubstr(REBUILD_WARNING)));
}

// Each case lacks one condition for a rebuild: the first engine has no CUDA plan, the second
// failure names no CUDA library, and the third carries a code that overrides the name in its text.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateWithoutFallback,
    ::testing::Values(
        NoRebuildCase{"cpu_engine_with_cuda_message", "--fail-node", "cuda_kernel", false},
        NoRebuildCase{"planned_engine_with_other_message", "--fail-node", "plain_step", true},
        // The runtime's code says the model was fed wrongly, whatever the node is called.
        NoRebuildCase{"planned_engine_refused_in_a_cuda_named_node", "--refuse-node", "cuda_index",
                      true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::local_tts_codec
