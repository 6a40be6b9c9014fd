/*
 * Checks how the crash reporting choice is stored and read back, using real files under a
 * temporary XDG_DATA_HOME. The parameterized cases write raw contents and read them through both
 * query functions; the other tests go through set_telemetry_consent and inspect the resulting
 * file. Throughout, consent is the default: a missing, malformed or unreadable file counts as
 * enabled.
 */
#include "telemetry/telemetry_consent.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "infra/paths.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::telemetry {
namespace {

namespace fs = std::filesystem;

// The application directory inside a temporary data-local folder.
class TelemetryConsentTest : public ::testing::Test {
protected:
    fs::path consent_file() const { return paths::app_data_dir() / "telemetry-consent.json"; }

    testing::TempDir m_home;
    // Initialized from m_home, so it must stay declared after it; it is also destroyed first,
    // while the temporary directory still exists.
    testing::ScopedEnv m_xdg{"XDG_DATA_HOME", (m_home / "share").string()};
};

struct FileCase {
    const char* name;
    const char* contents;
    bool enabled;
};

class ConsentFile : public TelemetryConsentTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ConsentFile, ReadsAsConsentUnlessItSaysOtherwise) {
    testing::write_file(consent_file(), GetParam().contents);
    EXPECT_EQ(crash_reporting_enabled(), GetParam().enabled);
    // Both ways of asking must agree on the same file.
    EXPECT_EQ(get_telemetry_consent().crash_reporting, GetParam().enabled);
}

// Reporting is off only for a valid object whose single crash_reporting key is the boolean false.
// Surrounding white space and other keys do not matter, but a repeated key, trailing text or a
// byte that is not UTF-8 spoils the whole document, so those cases expect true even though false
// is written in them.
INSTANTIATE_TEST_SUITE_P(
    Contents, ConsentFile,
    ::testing::Values(
        FileCase{"False", R"({"crash_reporting": false})", false},
        FileCase{"FalseWithOtherKeys", R"({"crash_reporting": false, "other": 1})", false},
        FileCase{"SurroundedByWhiteSpace", "\r\n\t {\"crash_reporting\":false} \n", false},
        FileCase{"True", R"({"crash_reporting": true})", true},
        FileCase{"NotABoolean", R"({"crash_reporting": "no"})", true},
        FileCase{"EmptyObject", "{}", true}, FileCase{"EmptyText", "", true},
        FileCase{"KeyTwice", R"({"crash_reporting": false, "crash_reporting": false})", true},
        FileCase{"TrailingCharacters", R"({"crash_reporting": false} x)", true},
        FileCase{"NotUtf8", "{\"crash_reporting\": false, \"x\": \"\xff\"}", true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(TelemetryConsentTest, NoFileMeansConsent) {
    EXPECT_TRUE(get_telemetry_consent().crash_reporting);
}

TEST_F(TelemetryConsentTest, SetCreatesTheDirectoryAndWritesPrettyJson) {
    // Makes sure the directory really is created by the call below and not by the fixture.
    ASSERT_FALSE(fs::exists(paths::app_data_dir()));
    ASSERT_TRUE(set_telemetry_consent({.crash_reporting = false}));
    EXPECT_EQ(testing::read_file(consent_file()), "{\n  \"crash_reporting\": false\n}");
    EXPECT_FALSE(get_telemetry_consent().crash_reporting);

    ASSERT_TRUE(set_telemetry_consent({.crash_reporting = true}));
    EXPECT_EQ(testing::read_file(consent_file()), "{\n  \"crash_reporting\": true\n}");
    EXPECT_TRUE(get_telemetry_consent().crash_reporting);
}

TEST_F(TelemetryConsentTest, SetReplacesTheFileInOneStep) {
    ASSERT_TRUE(set_telemetry_consent({.crash_reporting = false}));
    // A second name for the old file: a replacement by rename leaves it as it
    // was, an in-place rewrite would change it.
    const fs::path old_copy = m_home / "old-consent.json";
    // After this both names share one inode, holding the false written above. If the second set
    // wrote into that inode, old_copy would read true as well.
    fs::create_hard_link(consent_file(), old_copy);
    ASSERT_TRUE(set_telemetry_consent({.crash_reporting = true}));
    EXPECT_EQ(testing::read_file(old_copy), "{\n  \"crash_reporting\": false\n}");
    EXPECT_EQ(testing::read_file(consent_file()), "{\n  \"crash_reporting\": true\n}");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(paths::app_data_dir())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST_F(TelemetryConsentTest, FailuresAreTextsAndLeaveThePreviousState) {
    // The application directory's place is taken by a file.
    testing::write_file(paths::app_data_dir(), "");
    // With a regular file where the directory belongs, creation fails with ENOTDIR, which is 20 on
    // Linux.
    auto refused = set_telemetry_consent({.crash_reporting = false});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Failed to create dir: Not a directory (os error 20)");
    // Clears the path again; otherwise create_directories below would throw on the file in its
    // way.
    fs::remove(paths::app_data_dir());

    // The consent file's place is taken by a folder.
    fs::create_directories(consent_file());
    auto unwritable = set_telemetry_consent({.crash_reporting = false});
    ASSERT_FALSE(unwritable);
    // Only the prefix is pinned here, and the rest of the text is printed if the check fails.
    EXPECT_TRUE(unwritable.error().starts_with("Write: ")) << unwritable.error();
    EXPECT_TRUE(fs::is_directory(consent_file()));
    // A folder in the file's place cannot be read as a refusal, so the default of consent still
    // holds after the failed write.
    EXPECT_TRUE(get_telemetry_consent().crash_reporting);
}

}  // namespace
}  // namespace tolvane::telemetry
