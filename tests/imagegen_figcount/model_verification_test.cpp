// Verification of the detector files against their pinned digests: every
// file is examined, each wrong one is deleted, an unreadable one stays, and
// the first file's message wins.

#include "imagegen_figcount/model_verification.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "support/temp_dir.hpp"
#include "test_models.hpp"

namespace tolvane::imagegen::figcount {
namespace {

namespace fs = std::filesystem;
using testing::TestModels;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

// What is put at a model's path before verification. Wrong keeps the right length, and Missing
// leaves the path empty.
enum class Content { Right, Wrong, Unreadable, Missing };

struct VerifyCase {
    const char* name;
    Content first;
    Content second;
    // Empty: verification passes.
    std::string error;
    // Whether the path still exists after verification. A model that was Missing from the start
    // also has false here, although nothing was deleted.
    bool first_stays;
    bool second_stays;
};

void PrintTo(const VerifyCase& c, std::ostream* out) {
    *out << c.name;
}

class VerifyModels : public ::testing::TestWithParam<VerifyCase> {
protected:
    // Prepares one model's path; right is the content that matches the table's digest. Both files
    // go through it, so any pair of states can be combined.
    void put(const fs::path& path, Content content, const std::string& right) {
        switch (content) {
            case Content::Right:
                write_file(path, right);
                break;
            // The right length, so only the digest can tell.
            case Content::Wrong:
                write_file(path, std::string(right.size(), 'z'));
                break;
            case Content::Unreadable:
                // A directory can stand at the path but cannot be read as a file. Unlike removed
                // permissions, this fails for the root user too.
                fs::create_directories(path);
                break;
            case Content::Missing:
                break;
        }
    }
    TempDir m_dir;
    TestModels m_models;
};

// The folder is checked as well as the message, because the message names one file while deletion
// may concern two.
TEST_P(VerifyModels, DeletesEachWrongFileAndNamesTheFirstProblem) {
    const VerifyCase& c = GetParam();
    put(m_dir / "fasterrcnn_v2.onnx", c.first, m_models.first);
    put(m_dir / "maskrcnn_v2.onnx", c.second, m_models.second);

    const auto verified = verify_models(m_dir.path(), m_models.table);
    if (c.error.empty()) {
        EXPECT_TRUE(verified.has_value()) << verified.error();
    } else {
        // Fatal, because reading error() below needs a result that holds an error.
        ASSERT_FALSE(verified.has_value());
        EXPECT_EQ(verified.error(), c.error);
    }
    EXPECT_EQ(fs::exists(m_dir / "fasterrcnn_v2.onnx"), c.first_stays);
    EXPECT_EQ(fs::exists(m_dir / "maskrcnn_v2.onnx"), c.second_stays);
}

// "FirstUnreadableSecondWrong" joins the rules: the message is about the first file, which stays
// because its content was never judged, yet the second is still examined and deleted. If
// verification stopped at the first problem, the second would survive. The texts with "os error"
// carry Linux error numbers, 21 for a directory and 2 for a missing file.
INSTANTIATE_TEST_SUITE_P(
    Digests, VerifyModels,
    ::testing::Values(
        VerifyCase{"BothRight", Content::Right, Content::Right, "", true, true},
        VerifyCase{"BothWrong", Content::Wrong, Content::Wrong,
                   "fasterrcnn_v2.onnx failed its SHA-256 check — the download was discarded. "
                   "Try again.",
                   false, false},
        VerifyCase{"OnlyTheSecondWrong", Content::Right, Content::Wrong,
                   "maskrcnn_v2.onnx failed its SHA-256 check — the download was discarded. "
                   "Try again.",
                   true, false},
        VerifyCase{"FirstUnreadableSecondWrong", Content::Unreadable, Content::Wrong,
                   "Could not verify fasterrcnn_v2.onnx: Is a directory (os error 21)", true,
                   false},
        VerifyCase{"SecondMissing", Content::Right, Content::Missing,
                   "Could not verify maskrcnn_v2.onnx: No such file or directory (os error 2)",
                   true, false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tolvane::imagegen::figcount
