// The sidecar's configuration from its environment: the socket path, the
// default voice and the output folder, each with the values that trip people.

#include <gtest/gtest.h>
#include <unistd.h>

#include "servers/tolvane-mcp/output_config.hpp"
#include "servers/tolvane-mcp/sidecar_config.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp {
namespace {

using Opt = std::optional<std::string>;

struct OutputDirCase {
    const char* name;
    Opt home;
    Opt value;
    std::optional<std::filesystem::path> expected;
};

class OutputDirFromEnvironment : public ::testing::TestWithParam<OutputDirCase> {};

TEST_P(OutputDirFromEnvironment, ExpandsAgainstHome) {
    const OutputDirCase& c = GetParam();
    OutputConfig config = OutputConfig::from_env({c.home, c.value, std::nullopt});
    EXPECT_EQ(config.output_dir, c.expected);
    EXPECT_EQ(config.mode, "files");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputDirFromEnvironment,
    ::testing::Values(OutputDirCase{"unset", "/home/u", std::nullopt, std::nullopt},
                      OutputDirCase{"blank", "/home/u", "   ", std::nullopt},
                      OutputDirCase{"tilde_slash_trimmed", "/home/u", "  ~/Desktop  ",
                                    "/home/u/Desktop"},
                      OutputDirCase{"tilde_alone", "/home/u", "~", "/home/u"},
                      OutputDirCase{"tilde_alone_without_home", std::nullopt, "~", "."},
                      OutputDirCase{"tilde_slash_without_home", std::nullopt, "~/x/y", "x/y"},
                      OutputDirCase{"relative_joins_home", "/home/u", "out", "/home/u/out"},
                      OutputDirCase{"relative_without_home", std::nullopt, "out", "out"},
                      OutputDirCase{"no_user_lookup", "/home/u", "~user/x", "/home/u/~user/x"},
                      OutputDirCase{"absolute_unchanged", "/home/u", "/srv/audio", "/srv/audio"},
                      OutputDirCase{"empty_home_still_counts", "", "Desktop", "Desktop"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(OutputConfig, EveryModeValueEndsAsFiles) {
    for (const char* mode : {" BOTH ", "resources", "stream", "", "files"}) {
        EXPECT_EQ(OutputConfig::from_env({"/h", std::nullopt, Opt(mode)}).mode, "files") << mode;
    }
}

TEST(OutputConfig, RelocationMovesIntoAMissingFolderAndReplacesAnOlderFile) {
    testing::TempDir root;
    testing::write_file(root / "cache" / "a.wav", "new");
    testing::write_file(root / "out" / "deep" / "a.wav", "old");
    OutputConfig config{root / "out" / "deep", "files"};
    auto moved = config.relocate((root / "cache" / "a.wav").string());
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, (root / "out" / "deep" / "a.wav").string());
    EXPECT_EQ(testing::read_file(*moved), "new");
    EXPECT_FALSE(std::filesystem::exists(root / "cache" / "a.wav"));

    OutputConfig fresh{root / "missing" / "dir", "files"};
    testing::write_file(root / "cache" / "b.wav", "b");
    auto created = fresh.relocate((root / "cache" / "b.wav").string());
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(*created, (root / "missing" / "dir" / "b.wav").string());
}

TEST(OutputConfig, RelocationAcrossFilesystemsCopiesAndRemovesTheSource) {
    // /dev/shm is a memory filesystem of its own on Linux, so a rename from
    // there into the test folder fails with EXDEV.
    std::filesystem::path shm = "/dev/shm";
    if (!std::filesystem::is_directory(shm)) GTEST_SKIP() << "no /dev/shm here";
    testing::TempDir root;
    std::filesystem::path source =
        shm / ("tolvane-relocate-" + std::to_string(::getpid()) + ".wav");
    testing::write_file(source, "far");
    OutputConfig config{root / "out", "files"};
    auto moved = config.relocate(source.string());
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, (root / "out" / source.filename()).string());
    EXPECT_EQ(testing::read_file(*moved), "far");
    EXPECT_FALSE(std::filesystem::exists(source));
}

TEST(OutputConfig, RelocationRefusals) {
    testing::TempDir root;
    OutputConfig config{root / "out", "files"};
    EXPECT_EQ(config.relocate("/").error(), "source path has no basename: /");
    EXPECT_EQ(config.relocate("/a/..").error(), "source path has no basename: /a/..");
    auto missing = config.relocate((root / "nothing.wav").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              std::make_error_code(std::errc::no_such_file_or_directory).message());
    EXPECT_EQ(OutputConfig{}.relocate("/any/where.wav"), "/any/where.wav");
}

struct ConfigCase {
    const char* name;
    Opt base_path;
    Opt voice;
    const char* socket;  // empty: the shared default
    const char* default_voice;
};

class SidecarConfigFromEnvironment : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(SidecarConfigFromEnvironment, ReadsTheTwoVariablesAsTheyAre) {
    const ConfigCase& c = GetParam();
    SidecarConfig config = SidecarConfig::from({c.base_path, c.voice, {}});
    if (std::string_view(c.socket).empty() && !c.base_path) {
        EXPECT_EQ(config.socket_path.filename(), "mcp.sock");
        EXPECT_EQ(config.socket_path.parent_path().filename(), "com.tolvane.studio");
    } else {
        EXPECT_EQ(config.socket_path, c.socket);
    }
    EXPECT_EQ(config.default_voice, c.default_voice);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SidecarConfigFromEnvironment,
    ::testing::Values(ConfigCase{"defaults", std::nullopt, std::nullopt, "", "am_michael"},
                      ConfigCase{"verbatim_path", " ~/x.sock", "bf_alice", " ~/x.sock", "bf_alice"},
                      ConfigCase{"empty_path_is_used", "", "", "", "am_michael"},
                      ConfigCase{"voice_keeps_its_spaces", "/s", " af_sky ", "/s", " af_sky "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::mcp
