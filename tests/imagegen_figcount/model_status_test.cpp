// The detector files on disk and what the status says about them: sizes
// decide `installed` (never the contents), every readable file counts in
// `bytesTotal`, and the switch is read from the settings whatever the files.

#include "imagegen_figcount/status.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "infra/runtime.hpp"
#include "support/temp_dir.hpp"
#include "test_models.hpp"

namespace tolvane::imagegen::figcount {
namespace {

namespace fs = std::filesystem;
using testing::TestModels;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

// Just the path is compared, so /data/app need not exist on the machine that runs the test.
TEST(ModelsDir, IsTheArtscoreOnnxFolderOfTheApplicationDirectory) {
    EXPECT_EQ(models_dir("/data/app"), fs::path("/data/app/ckpt/artscore/onnx"));
}

// One arrangement of the model folder with the status it must give. A null fill leaves the folder
// uncreated.
struct FolderCase {
    const char* name;
    // Fills the model folder; it does not exist before.
    std::function<void(const fs::path& dir, const TestModels& models)> fill;
    bool installed;
    // The sum over the table's files that can be sized, right or wrong. Two files each one byte
    // short give 299999 + 99999 = 399998.
    std::uint64_t bytes_total;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FolderCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

// Writes both files in full. The signature matches FolderCase::fill, so the "Complete" case can
// pass the function itself. The folder need not exist yet: write_file is relied on to make it.
void both(const fs::path& dir, const TestModels& models) {
    write_file(dir / "fasterrcnn_v2.onnx", models.first);
    write_file(dir / "maskrcnn_v2.onnx", models.second);
}

class ModelFolder : public ::testing::TestWithParam<FolderCase> {};

// The temporary directory and the models are built anew for every case, so no arrangement leaks
// into the next one.
TEST_P(ModelFolder, InstalledFollowsTheExactSizes) {
    const FolderCase& c = GetParam();
    TempDir app;
    TestModels models;
    // "FreshInstallation" passes nullptr, which makes an empty std::function. Calling that would
    // throw std::bad_function_call, hence the check.
    if (c.fill) c.fill(models_dir(app.path()), models);

    // The small table is passed explicitly, so the expected sizes do not depend on the pins given
    // to the build.
    const FigcountStatus status = current_status(app.path(), models.table);
    EXPECT_EQ(status.installed, c.installed);
    EXPECT_EQ(status.bytes_total, c.bytes_total);
    // The path is reported even when the folder is absent, as in "FreshInstallation".
    EXPECT_EQ(status.path, models_dir(app.path()).string());
    // No case stores the switch, and without a stored value it reads as off, even with both models
    // in place.
    EXPECT_FALSE(status.enabled);
    // The test table has a size and a digest for both entries, so there is no reason to call the
    // check unavailable.
    EXPECT_EQ(status.unavailable_reason, std::nullopt);
}

constexpr std::uint64_t FIRST = TestModels::FIRST_SIZE;
constexpr std::uint64_t SECOND = TestModels::SECOND_SIZE;

// The last argument makes the case name part of the test's name, so names must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Status, ModelFolder,
    ::testing::Values(FolderCase{"FreshInstallation", nullptr, false, 0},
                      FolderCase{"EmptyFolder",
                                 [](const fs::path& dir, const TestModels&) {
                                     // An existing but empty folder must give the same answer as
                                     // no folder at all.
                                     fs::create_directories(dir);
                                 },
                                 false, 0},
                      FolderCase{"OnlyTheFirstFile",
                                 [](const fs::path& dir, const TestModels& models) {
                                     // A single file is not an installation, yet its 300000 bytes
                                     // are already counted.
                                     write_file(dir / "fasterrcnn_v2.onnx", models.first);
                                 },
                                 false, FIRST},
                      FolderCase{"BothOneByteShort",
                                 [](const fs::path& dir, const TestModels& models) {
                                     // Dropping one byte from each file is the nearest miss from
                                     // below: no tolerance is allowed, but the total still counts
                                     // what is there.
                                     write_file(dir / "fasterrcnn_v2.onnx", models.first.substr(1));
                                     write_file(dir / "maskrcnn_v2.onnx", models.second.substr(1));
                                 },
                                 false, FIRST + SECOND - 2},
                      FolderCase{"SecondOneByteLong",
                                 [](const fs::path& dir, const TestModels& models) {
                                     write_file(dir / "fasterrcnn_v2.onnx", models.first);
                                     // The nearest miss from above: 100001 bytes where 100000 are
                                     // wanted, so the total is 400001 and a size that is merely
                                     // large enough does not pass.
                                     write_file(dir / "maskrcnn_v2.onnx", models.second + "x");
                                 },
                                 false, FIRST + SECOND + 1},
                      FolderCase{"FolderInPlaceOfTheSecond",
                                 [](const fs::path& dir, const TestModels& models) {
                                     write_file(dir / "fasterrcnn_v2.onnx", models.first);
                                     // A directory bearing the model's name exists but is no file.
                                     // It must neither satisfy the table nor add to the total,
                                     // which stays at 300000.
                                     fs::create_directories(dir / "maskrcnn_v2.onnx");
                                 },
                                 false, FIRST},
                      FolderCase{"Complete", both, true, FIRST + SECOND},
                      // The status never hashes: a foreign file of the right size passes here
                      // and is caught by verification and by the loader.
                      FolderCase{"RightSizesWrongContent",
                                 [](const fs::path& dir, const TestModels&) {
                                     write_file(dir / "fasterrcnn_v2.onnx",
                                                std::string(FIRST, 'x'));
                                     write_file(dir / "maskrcnn_v2.onnx", std::string(SECOND, 'y'));
                                 },
                                 true, FIRST + SECOND},
                      FolderCase{"LinksToTheFilesAreFollowed",
                                 [](const fs::path& dir, const TestModels& models) {
                                     // The real files lie in a subfolder and are reached through
                                     // links. The total stays 400000 rather than 800000, so files
                                     // outside the table's own names are not added.
                                     both(dir / "elsewhere", models);
                                     // The target comes first and the link second. The folder
                                     // already exists here, because both() has just written into
                                     // its subfolder.
                                     fs::create_symlink(dir / "elsewhere" / "fasterrcnn_v2.onnx",
                                                        dir / "fasterrcnn_v2.onnx");
                                     fs::create_symlink(dir / "elsewhere" / "maskrcnn_v2.onnx",
                                                        dir / "maskrcnn_v2.onnx");
                                 },
                                 true, FIRST + SECOND}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ModelStatus, TheSwitchIsReportedWhateverTheFilesSay) {
    TempDir app;
    TestModels models;
    // The switch is stored before any model exists, which shows that turning it on does not depend
    // on an installation.
    ASSERT_TRUE(store_gate_switch(app.path(), true).has_value());
    const FigcountStatus missing = current_status(app.path(), models.table);
    EXPECT_TRUE(missing.enabled);
    EXPECT_FALSE(missing.installed);

    both(models_dir(app.path()), models);
    // Now the reverse: files in place and the switch off. Together the two halves rule out either
    // value being derived from the other.
    ASSERT_TRUE(store_gate_switch(app.path(), false).has_value());
    const FigcountStatus present = current_status(app.path(), models.table);
    EXPECT_FALSE(present.enabled);
    EXPECT_TRUE(present.installed);
}

TEST(ModelStatus, TheRealTableWantsItsPinnedSizes) {
    TempDir app;
    TestModels models;
    both(models_dir(app.path()), models);
    // Without a table argument the build's own one applies. The test relies on that table not
    // asking for 300000 and 100000 bytes; a table without pins also reads as not installed.
    EXPECT_FALSE(current_status(app.path()).installed);
}

// Tables that a download cannot be verified against: what a build given no detector
// pins has, and entries that only look pinned.
struct UnpinnedCase {
    const char* name;
    // The entries view their text instead of owning it. String literals and DIGEST live for the
    // whole program, so the views stay valid.
    std::array<tolvane::figcount::Model, 2> table;
};

void PrintTo(const UnpinnedCase& c, std::ostream* out) {
    *out << c.name;
}

// 64 hexadecimal digits, the full length of a SHA-256 digest. As a string_view it lets substr(1)
// give a 63-digit one for the "ShortDigest" case.
constexpr std::string_view DIGEST =
    "3b9e9d4ed135268270adc99df1f1ceb9f5df2752e3e5c20ae5b42690d5113e16";

class UnpinnedTable : public ::testing::TestWithParam<UnpinnedCase> {};

// Files of exactly the table's sizes lie in the folder, zero-length ones included:
// none of them counts as installed, and the status says why.
TEST_P(UnpinnedTable, IsNeverInstalledAndSaysWhy) {
    TempDir app;
    const auto& table = GetParam().table;
    for (const auto& model : table) {
        // A size of 0 writes an empty file, so sizes alone would match in every case. What keeps
        // the status from saying installed must therefore be the missing pins.
        write_file(models_dir(app.path()) / model.file_name, std::string(model.bytes, '\0'));
    }
    // Confirms that the table really is unpinned before the status is asked about it.
    EXPECT_FALSE(tolvane::figcount::pinned(table));
    const FigcountStatus status = current_status(app.path(), table);
    EXPECT_FALSE(status.installed);
    // The optional is compared as a whole, so a missing reason fails the check instead of being
    // dereferenced.
    EXPECT_EQ(status.unavailable_reason,
              "The figure-count check is not available in this build: it was built without the "
              "detector models' sizes and digests, so a download of them could not be verified.");
}

// The first case lacks every pin; the other three spoil one field of one entry. A single bad entry
// is enough to make the whole table unpinned.
INSTANTIATE_TEST_SUITE_P(
    Status, UnpinnedTable,
    ::testing::Values(
        UnpinnedCase{"BuiltWithoutPins",
                     {{{"fasterrcnn_v2.onnx", 0, ""}, {"maskrcnn_v2.onnx", 0, ""}}}},
        UnpinnedCase{"OneDigestMissing",
                     {{{"fasterrcnn_v2.onnx", 458, DIGEST}, {"maskrcnn_v2.onnx", 458, ""}}}},
        UnpinnedCase{
            "ShortDigest",
            {{{"fasterrcnn_v2.onnx", 458, DIGEST}, {"maskrcnn_v2.onnx", 458, DIGEST.substr(1)}}}},
        UnpinnedCase{"NoSize",
                     {{{"fasterrcnn_v2.onnx", 0, DIGEST}, {"maskrcnn_v2.onnx", 458, DIGEST}}}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(ModelStatus, RunsOnTheGivenPool) {
    TempDir app;
    TestModels models;
    both(models_dir(app.path()), models);
    // One blocking thread is enough, since the status check is the sole task put on that pool.
    Runtime runtime({.async_threads = 1, .blocking_threads = 1});
    const auto status = status_on(runtime.blocking_executor(), app.path(), models.table);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_TRUE(status->installed);

    // A pool that no longer runs work reports the task's failure.
    runtime.shutdown(std::chrono::seconds(5));
    // The files are still complete, so the failure can come from nothing but the stopped pool. The
    // call must return an error here and not wait for a task that will never run.
    const auto refused = status_on(runtime.blocking_executor(), app.path(), models.table);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Figure-count status check failed: Internal error: task cancelled");
}

}  // namespace
}  // namespace tolvane::imagegen::figcount
