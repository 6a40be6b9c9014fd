/*
 * Checks how environment variables and the sticky CPU flag decide the CUDA plan, its device
 * number, the naive KV switch and half precision. Each parameterised test fills a new
 * FakeEnvironment from its case and hands env.get() to the function under test. A case without a
 * value leaves the variable unset, which is kept apart from an empty string. The last test
 * replaces the variable reader to show that a set flag decides before any variable is looked up.
 */
#include "local_tts_codec/engine_environment.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "local_tts_codec/fake_environment.hpp"
#include "support/captured_log.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::FakeEnvironment;

struct OptInCase {
    std::optional<std::string> value;
    bool opts_in;
};

class CudaOptIn : public ::testing::TestWithParam<OptInCase> {};

TEST_P(CudaOptIn, OnlyOneOnAndTrueInAnyCaseOptIn) {
    FakeEnvironment env;
    // The same value goes to both switches, one after the other, so the table holds the two to one
    // parsing rule.
    if (GetParam().value) env.variables["TOLVANE_TTS_CUDA"] = *GetParam().value;
    EXPECT_EQ(cuda_plan_from_env(env.get()).has_value(), GetParam().opts_in);
    if (GetParam().value) env.variables["TOLVANE_TTS_CUDA_NAIVE_KV"] = *GetParam().value;
    EXPECT_EQ(naive_kv_forced(env.get()), GetParam().opts_in);
}

// Spaces, tabs and newlines around the word are ignored, and so is letter case. A word outside the
// three accepted ones, such as yes, counts as off and not as an error.
INSTANTIATE_TEST_SUITE_P(Values, CudaOptIn,
                         ::testing::Values(OptInCase{std::nullopt, false},
                                           OptInCase{" TRUE ", true}, OptInCase{"On", true},
                                           OptInCase{"1", true}, OptInCase{"\t1\n", true},
                                           OptInCase{"yes", false}, OptInCase{"0", false},
                                           OptInCase{"", false}));

struct DeviceCase {
    std::optional<std::string> value;
    std::int32_t device;
};

class CudaDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(CudaDevice, IsASigned32BitDecimalOrZero) {
    FakeEnvironment env;
    // The device number is only seen through a plan, and there is no plan without the opt-in.
    env.variables["TOLVANE_TTS_CUDA"] = "1";
    if (GetParam().value) env.variables["TOLVANE_TTS_CUDA_DEVICE"] = *GetParam().value;
    const auto config = cuda_plan_from_env(env.get());
    ASSERT_TRUE(config);
    // The whole config is compared, so a device value that disturbed one of the other settings
    // would show here too.
    EXPECT_EQ(*config, (CudaEpConfig{.device_id = GetParam().device,
                                     .mem_limit_bytes = 0,
                                     .tf32 = false,
                                     .conv1d_pad_to_nc1d = true,
                                     .conv_algo_heuristic = true}));
}

// Text that is not wholly a number falls back to 0, so 2x does not become 2. 2147483647 is the
// largest value that fits; 99999999999 overflows and gives 0 rather than being clamped.
INSTANTIATE_TEST_SUITE_P(Values, CudaDevice,
                         ::testing::Values(DeviceCase{std::nullopt, 0}, DeviceCase{"+1", 1},
                                           DeviceCase{"-1", -1}, DeviceCase{" 3 ", 3},
                                           DeviceCase{"abc", 0}, DeviceCase{"", 0},
                                           DeviceCase{"99999999999", 0}, DeviceCase{"+-1", 0},
                                           DeviceCase{"2x", 0},
                                           DeviceCase{"2147483647", 2147483647}));

// The device answer matters only when the value is missing or not understood.
struct Fp16Case {
    std::optional<std::string> value;
    bool cuda_device;
    bool enabled;
};

class CudaFp16 : public ::testing::TestWithParam<Fp16Case> {};

TEST_P(CudaFp16, SwitchOrWhetherADeviceExists) {
    FakeEnvironment env;
    env.cuda_device = GetParam().cuda_device;
    if (GetParam().value) env.variables["TOLVANE_TTS_CUDA_FP16"] = *GetParam().value;
    EXPECT_EQ(cuda_fp16_enabled(env.get()), GetParam().enabled);
}

// A clear switch beats the device: OFF with a device gives false, ON without one gives true. An
// unknown word such as maybe behaves like an unset variable and follows the device.
INSTANTIATE_TEST_SUITE_P(
    Values, CudaFp16,
    ::testing::Values(Fp16Case{"OFF", true, false}, Fp16Case{" false", true, false},
                      Fp16Case{"0", true, false}, Fp16Case{"ON", false, true},
                      Fp16Case{"True", false, true}, Fp16Case{"1", false, true},
                      Fp16Case{"maybe", true, true}, Fp16Case{"maybe", false, false},
                      Fp16Case{std::nullopt, true, true}, Fp16Case{std::nullopt, false, false}));

TEST(StickyCpu, ASetFlagKeepsThePlanOffWithoutReadingTheEnvironment) {
    FakeEnvironment env;
    env.variables["TOLVANE_TTS_CUDA"] = "1";
    // Shows that the variables alone do give a plan, so its absence below is the flag's doing.
    ASSERT_TRUE(cuda_plan_from_env(env.get()));

    env.sticky->set();
    bool read = false;
    // The copy carries the same pointer to the sticky flag, so the flag set above is seen through
    // it as well.
    EngineEnvironment watched = env.get();
    // Answers 1 for whatever name is asked, so a lookup would both be noticed and opt in.
    watched.read_env = [&](std::string_view) -> std::optional<std::string> {
        read = true;
        return "1";
    };
    tolvane::testing::CapturedLog log("off,tts=info");
    EXPECT_FALSE(cuda_plan_from_env(watched));
    EXPECT_FALSE(read);
    EXPECT_NE(log.text().find(
                  "codec: sticky-CPU set by an earlier run-time CUDA failure — staying on CPU"),
              std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace tolvane::local_tts_codec
