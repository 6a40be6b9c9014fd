// The start-up sweep of what downloads an ended process was streaming left in
// the ckpt folder: a model's temporary and a figure-count detector staged
// beside its final name each go once left alone for five minutes; finished
// model files stay, however old.

#include "model_download/download_leftovers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/file_times.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::model_download {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct LeftFile {
    std::string name;
    std::string path;  // in the ckpt folder
    bool goes;
};

class DownloadLeftovers : public ::testing::TestWithParam<LeftFile> {
protected:
    void write_aged(const fs::path& path, std::chrono::seconds age) const {
        testing::write_file(path, "bytes");
        testing::set_modification_time(path, m_now - age);
    }

    const testing::TempDir m_ckpt;
    const Clock::WallTime m_now = std::chrono::system_clock::now();
};

TEST_P(DownloadLeftovers, GoesAfterFiveMinutesUntouched) {
    const fs::path file = m_ckpt / GetParam().path;
    write_aged(file, 4min + 59s);
    EXPECT_EQ(sweep_download_leftovers(m_ckpt.path(), m_now), 0u);
    EXPECT_TRUE(fs::exists(file)) << "removed before five minutes";

    write_aged(file, 5min);
    EXPECT_EQ(sweep_download_leftovers(m_ckpt.path(), m_now), GetParam().goes ? 1u : 0u);
    EXPECT_EQ(fs::exists(file), !GetParam().goes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DownloadLeftovers,
    ::testing::Values(LeftFile{"ModelTemporary", "logit/model.gguf.tmp", true},
                      LeftFile{"DetectorStaged", "artscore/onnx/detector.onnx.part", true},
                      LeftFile{"Model", "logit/model.gguf", false},
                      LeftFile{"Detector", "artscore/onnx/detector.onnx", false},
                      LeftFile{"NamedPart", "artscore/onnx/part", false}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tolvane::model_download
