/*
 * Drives CudaDeviceDetector against a fake NVML library and checks its answer, the NVML calls it
 * made and the log events it wrote. A test sets FAKE_NVML_MODE before probing; the fake appends
 * its call names to a file, which the fixture reads back beside the captured log. Other tests name
 * a library that is absent or lacks the NVML symbols, or probe repeatedly and from several threads
 * to show that the probe runs once.
 */
#include "cuda_probe/cuda_device.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "infra/dynamic_library.hpp"
#include "support/captured_log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::cuda_probe {
namespace {

using testing::CapturedLog;
using testing::ScopedEnv;
using testing::TempDir;

// Both messages stop at "error=", so they match whatever error detail follows.
constexpr std::string_view INIT_FAILED =
    "[DEBUG] [tts] NVML init failed (normal on CPU-only machines) \u2014 no CUDA device error=";
constexpr std::string_view COUNT_FAILED =
    "[DEBUG] [tts] NVML device_count failed \u2014 treating as no CUDA device error=";

// Captures the probe's events (debug on "tts") and the fake library's calls.
class CudaDeviceTest : public ::testing::Test {
protected:
    // The fake creates the file on its first recorded call, so a file that does not exist means
    // NVML was not called.
    std::string calls() const {
        std::error_code error;
        if (!std::filesystem::exists(m_calls_path, error)) return "";
        return testing::read_file(m_calls_path);
    }
    // Counts occurrences rather than lines; the two agree as long as the needle appears at most
    // once per line. With "\n" as the needle it gives the number of lines logged.
    std::size_t lines_containing(std::string_view needle) const {
        const std::string text = m_log.text();
        std::size_t count = 0;
        for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
            ++count;
        }
        return count;
    }

    // The order of these members matters: the path is built from the directory and the environment
    // variable from the path.
    TempDir m_dir;
    std::filesystem::path m_calls_path = m_dir / "calls.txt";
    ScopedEnv m_calls_env{"FAKE_NVML_CALLS", m_calls_path.string()};
    CapturedLog m_log{"off,tts=debug"};
};

struct ProbeCase {
    const char* name;
    const char* mode;
    bool answer;
    const char* calls;                    // what the probe asked of NVML, in order
    std::optional<std::string_view> log;  // the one event expected, if any
};

class CudaDeviceProbe : public CudaDeviceTest, public ::testing::WithParamInterface<ProbeCase> {};

// Shutdown must follow a successful init, even when the device count then fails, and must not be
// called when init itself failed.
TEST_P(CudaDeviceProbe, AnswersAndShutsDownOnlyWhatCameUp) {
    const ProbeCase& c = GetParam();
    ScopedEnv mode("FAKE_NVML_MODE", c.mode);
    CudaDeviceDetector detector(FAKE_NVML_PATH);

    EXPECT_EQ(detector.has_cuda_device(), c.answer);
    EXPECT_EQ(calls(), c.calls);
    if (c.log) {
        EXPECT_EQ(lines_containing(*c.log), 1u) << m_log.text();
        // One matching event and one line feed together mean that nothing else was logged.
        EXPECT_EQ(lines_containing("\n"), 1u) << m_log.text();
    } else {
        EXPECT_EQ(m_log.text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    FakeNvml, CudaDeviceProbe,
    ::testing::Values(ProbeCase{"TwoDevices", "2", true,
                                "nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\n", std::nullopt},
                      ProbeCase{"OneDevice", "1", true,
                                "nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\n", std::nullopt},
                      ProbeCase{"ZeroDevices", "0", false,
                                "nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\n", std::nullopt},
                      ProbeCase{"InitFails", "init-fail", false, "nvmlInit_v2\n", INIT_FAILED},
                      ProbeCase{"CountFails", "count-fail", false,
                                "nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\n",
                                COUNT_FAILED}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(CudaDeviceTest, MissingLibraryAnswersFalseWithOneEvent) {
    // The path lies inside the test's own temporary directory, where no such file is created, so
    // the result does not depend on the machine.
    CudaDeviceDetector detector((m_dir / "libnvidia-ml-missing.so.1").string());
    EXPECT_FALSE(detector.has_cuda_device());
    EXPECT_EQ(lines_containing(INIT_FAILED), 1u) << m_log.text();
    EXPECT_NE(m_log.text().find("libnvidia-ml-missing.so.1"), std::string::npos) << m_log.text();
}

TEST_F(CudaDeviceTest, LibraryWithoutTheEntryPointsCountsAsNotLoaded) {
    // Any shared library lacking the NVML symbols: the C library will do.
    CudaDeviceDetector detector("libc.so.6");
    EXPECT_FALSE(detector.has_cuda_device());
    EXPECT_EQ(lines_containing(INIT_FAILED), 1u) << m_log.text();
}

TEST_F(CudaDeviceTest, ProbesOnceAndKeepsTheAnswer) {
    // Covers a positive and a failed first probe, since both kinds of answer have to be kept.
    for (const char* mode : {"2", "init-fail"}) {
        SCOPED_TRACE(mode);
        ScopedEnv env("FAKE_NVML_MODE", mode);
        // Removes the record of the previous round so that calls() covers this detector alone. The
        // log is not reset, hence the comparison with a snapshot further down.
        std::filesystem::remove(m_calls_path);
        CudaDeviceDetector detector(FAKE_NVML_PATH);
        // The mode set next would reverse this answer: after "2" gives true, "0" would give false;
        // after "init-fail" gives false, "3" would give true. A second probe would therefore show.
        const bool first = detector.has_cuda_device();
        const std::string log_after_first = m_log.text();
        {
            // A changed answer of NVML must not be seen: the first answer stays.
            ScopedEnv changed("FAKE_NVML_MODE", first ? "0" : "3");
            EXPECT_EQ(detector.has_cuda_device(), first);
            EXPECT_EQ(detector.has_cuda_device(), first);
        }
        // Equal first and last positions mean that init was recorded no more than once.
        EXPECT_EQ(calls().find("nvmlInit_v2"), calls().rfind("nvmlInit_v2")) << calls();
        EXPECT_EQ(m_log.text(), log_after_first);
    }
}

TEST_F(CudaDeviceTest, ConcurrentFirstCallsRunOneProbe) {
    ScopedEnv mode("FAKE_NVML_MODE", "1");
    CudaDeviceDetector detector(FAKE_NVML_PATH);
    std::vector<std::jthread> threads;
    // Ints rather than bools, because std::vector<bool> packs its elements and threads writing
    // neighbouring ones would race. The -1 marks a slot no thread has written.
    std::vector<int> answers(8, -1);
    for (int& answer : answers) {
        threads.emplace_back([&detector, &answer] { answer = detector.has_cuda_device() ? 1 : 0; });
    }
    // Destroying the jthreads joins them, so all the answers are written before they are read
    // below.
    threads.clear();
    EXPECT_EQ(answers, std::vector<int>(8, 1));
    EXPECT_EQ(calls(), "nvmlInit_v2\nnvmlDeviceGetCount_v2\nnvmlShutdown\n");
}

TEST_F(CudaDeviceTest, WithoutTheDriverLibraryTheProcessAnswerIsNoDevice) {
    // With a real driver installed the answer depends on the machine's hardware, so the test is
    // skipped.
    if (infra::DynamicLibrary::open(std::string(NVML_LIBRARY))) {
        GTEST_SKIP() << "this machine has an NVIDIA driver";
    }
    EXPECT_FALSE(has_cuda_device());
    EXPECT_FALSE(has_cuda_device());
    // Two calls but a single event: the free function keeps its answer as well.
    EXPECT_EQ(lines_containing(INIT_FAILED), 1u) << m_log.text();
}

}  // namespace
}  // namespace tolvane::cuda_probe
