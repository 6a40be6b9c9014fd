// The sidecar's configuration from its environment: the socket path, the
// default voice and the output folder, each with the values that trip people.

#include <gtest/gtest.h>
#include <unistd.h>

#include "programs/tolvane-mcp/output_config.hpp"
#include "programs/tolvane-mcp/sidecar_config.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp {
namespace {

using Opt = std::optional<std::string>;

// One row of the folder table. In the Opt fields nullopt stands for a variable that is not set,
// which is not the same as one set to an empty string; the last row of the table depends on that
// difference.
struct OutputDirCase {
    const char* name;
    Opt home;
    Opt value;
    // nullopt means that no output folder is configured.
    std::optional<std::filesystem::path> expected;
};

class OutputDirFromEnvironment : public ::testing::TestWithParam<OutputDirCase> {};

// The mode is left unset in each row, so the second check also pins the mode that an unset
// variable gives.
TEST_P(OutputDirFromEnvironment, ExpandsAgainstHome) {
    const OutputDirCase& c = GetParam();
    // The braces fill the environment in the order home, folder value, mode. The first two have
    // the same type, so swapping them would still compile.
    OutputConfig config = OutputConfig::from_env({c.home, c.value, std::nullopt});
    EXPECT_EQ(config.output_dir, c.expected);
    EXPECT_EQ(config.mode, "files");
}

// Blanks around the value are trimmed before the tilde is looked at: "  ~/Desktop  " becomes
// "~/Desktop" and then "/home/u/Desktop". A tilde counts when it stands alone or before a slash,
// so "~user/x" is an ordinary relative path and lands under home. Without a home the tilde falls
// away, leaving "." for "~" and "x/y" for "~/x/y". An empty home joined with "Desktop" gives plain
// "Desktop". The lambda names each test after its row, in place of the running number gtest would
// use.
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

// Upper case, surrounding blanks, unknown words and an empty value all end as "files", so no value
// in this list makes the configuration fail or selects another mode.
TEST(OutputConfig, EveryModeValueEndsAsFiles) {
    for (const char* mode : {" BOTH ", "resources", "stream", "", "files"}) {
        EXPECT_EQ(OutputConfig::from_env({"/h", std::nullopt, Opt(mode)}).mode, "files") << mode;
    }
}

TEST(OutputConfig, RelocationMovesIntoAMissingFolderAndReplacesAnOlderFile) {
    testing::TempDir root;
    const std::filesystem::path speech = root / "cache" / "tts_mcp";
    testing::write_file(speech / "sess_a.wav", "new");
    // An older file of the same name already stands at the target, so the move has to replace it;
    // the content read back below tells "new" from "old".
    testing::write_file(root / "out" / "deep" / "sess_a.wav", "old");
    OutputConfig config{root / "out" / "deep", "files"};
    auto moved = config.relocate((speech / "sess_a.wav").string());
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, (root / "out" / "deep" / "sess_a.wav").string());
    EXPECT_EQ(testing::read_file(*moved), "new");
    EXPECT_FALSE(std::filesystem::exists(speech / "sess_a.wav"));

    // Neither "missing" nor "dir" exists yet, so relocate has to create the whole chain of folders
    // before it can move the file.
    OutputConfig fresh{root / "missing" / "dir", "files"};
    testing::write_file(speech / "sess_b.wav", "b");
    auto created = fresh.relocate((speech / "sess_b.wav").string());
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(*created, (root / "missing" / "dir" / "sess_b.wav").string());
}

TEST(OutputConfig, RelocationAcrossFilesystemsCopiesAndRemovesTheSource) {
    // /dev/shm is a memory filesystem of its own on Linux, so a rename from
    // there into the test folder fails with EXDEV.
    std::filesystem::path shm = "/dev/shm";
    // GTEST_SKIP returns from the test, so nothing below runs on a machine without this folder.
    if (!std::filesystem::is_directory(shm)) GTEST_SKIP() << "no /dev/shm here";
    testing::TempDir root;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder, since /dev/shm is shared by the whole machine.
    std::filesystem::path cache = shm / ("tolvane-relocate-" + std::to_string(::getpid()));
    std::filesystem::path source = cache / "tts_mcp" / "sess_far.wav";
    testing::write_file(source, "far");
    OutputConfig config{root / "out", "files"};
    auto moved = config.relocate(source.string());
    std::filesystem::remove_all(cache);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(*moved, (root / "out" / source.filename()).string());
    EXPECT_EQ(testing::read_file(*moved), "far");
    EXPECT_FALSE(std::filesystem::exists(source));
}

TEST(OutputConfig, RelocationRefusals) {
    testing::TempDir root;
    OutputConfig config{root / "out", "files"};
    // The two paths fail differently: std::filesystem gives an empty filename for "/", but ".."
    // for "/a/..". A check for emptiness alone would accept the second, so both are pinned, each
    // with the path repeated in the message.
    EXPECT_EQ(config.relocate("/").error(), "source path has no basename: /");
    EXPECT_EQ(config.relocate("/a/..").error(), "source path has no basename: /a/..");
    // The name and its folder fit the rule for speech files, so what refuses this path is that
    // nothing exists there. The error is then the system's own text, without the path.
    auto missing = config.relocate((root / "tts_mcp" / "sess_nothing.wav").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              std::make_error_code(std::errc::no_such_file_or_directory).message());
    // With no output folder the path comes back as it was given, even though no such file exists.
    // Comparing the whole result with a plain string also fails if it holds an error.
    EXPECT_EQ(OutputConfig{}.relocate("/any/where.wav"), "/any/where.wav");
}

// The reported path comes from the bridge's answer: only a file the
// application generated for this purpose is moved, anything else stays put.
// The speech folder is known by its name alone, wherever the application's
// cache folder is, since the sidecar may run with a cache folder of its own.
TEST(OutputConfig, RelocationMovesOnlyTheApplicationsOwnSpeechFiles) {
    namespace fs = std::filesystem;
    testing::TempDir root;
    const fs::path speech = root / "cache" / "tts_mcp";
    const fs::path elsewhere = root / "documents";
    // These two files must never move. Their content is compared again after the refusals, so a
    // change made through one of the links below would show as well.
    testing::write_file(elsewhere / "sess_x.wav", "mine");
    testing::write_file(elsewhere / "notes.txt", "mine");
    testing::write_file(speech / "take.wav", "wav");
    testing::write_file(speech / "sess_.wav", "wav");
    testing::write_file(speech / "sess_1.mp3", "mp3");
    testing::write_file(speech / "sess_2.wav", "wav");
    // The link has a fitting name in the right folder, but it leads to a text file elsewhere.
    // Creating a link fails when its parent folder is missing, so the files in the speech folder
    // are written first.
    fs::create_symlink(elsewhere / "notes.txt", speech / "sess_link.wav");
    // A hard link is a regular file in its own right, so neither its type nor its resolved path
    // gives it away; what differs is its link count, which is 2 here.
    fs::create_hard_link(elsewhere / "sess_x.wav", speech / "sess_hard.wav");
    // A folder with a fitting name: the name test passes and the file type has to refuse it.
    fs::create_directories(speech / "sess_dir.wav");
    fs::create_directories(speech / "inner");
    testing::write_file(speech / "inner" / "sess_3.wav", "wav");
    fs::create_directory_symlink(elsewhere, root / "cache" / "linked");
    // A link named as the speech folder leads elsewhere: where the file really
    // is decides.
    fs::create_directory_symlink(elsewhere, root / "tts_mcp");

    // Each row breaks one part of the rule: the name, the file type, the number of names, or the
    // folder the file really lies in. One shared message answers them all, so the row name in the
    // failure output tells which one broke.
    struct Case {
        const char* name;
        fs::path source;
    } cases[] = {
        {"another_folder", elsewhere / "sess_x.wav"},
        {"not_named_as_a_session", speech / "take.wav"},
        {"no_session_id", speech / "sess_.wav"},
        {"not_a_wav", speech / "sess_1.mp3"},
        {"symbolic_link", speech / "sess_link.wav"},
        {"second_name_of_a_file", speech / "sess_hard.wav"},
        {"folder", speech / "sess_dir.wav"},
        {"below_the_folder", speech / "inner" / "sess_3.wav"},
        {"dot_dot_out_of_it", speech / ".." / ".." / "documents" / "sess_x.wav"},
        {"through_a_linked_folder", root / "cache" / "linked" / "sess_x.wav"},
        {"through_a_link_named_as_the_folder", root / "tts_mcp" / "sess_x.wav"},
    };
    OutputConfig config{root / "out", "files"};
    for (const Case& c : cases) {
        auto moved = config.relocate(c.source.string());
        ASSERT_FALSE(moved) << c.name;
        EXPECT_EQ(moved.error(),
                  "not a regular sess_*.wav file directly in the application's tts_mcp folder; it "
                  "was left where it is")
            << c.name;
        // symlink_status does not follow links, so for the symbolic link row this proves that the
        // link itself is still there, not just the file it points to.
        EXPECT_TRUE(fs::exists(fs::symlink_status(c.source))) << c.name;
    }
    // All eleven rows share one configuration, so this single check covers every refusal above:
    // the target folder must not be created before the source has been accepted.
    EXPECT_FALSE(fs::exists(root / "out")) << "a refusal creates nothing";
    EXPECT_EQ(testing::read_file(elsewhere / "notes.txt"), "mine");
    EXPECT_EQ(testing::read_file(elsewhere / "sess_x.wav"), "mine");

    // The folder reached through a link of its own still counts as the folder.
    fs::create_directory_symlink(speech, root / "speech-link");
    // The opposite of the link named tts_mcp above: here the link has another name but resolves to
    // the real speech folder, so the move goes through. sess_2.wav was kept out of the refusal
    // table for this step.
    auto moved = config.relocate((root / "speech-link" / "sess_2.wav").string());
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(testing::read_file(root / "out" / "sess_2.wav"), "wav");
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
    // Two rows expect an empty socket and differ in the variable: unset takes the shared default,
    // while set but empty is used as it is and compared with "" in the other branch.
    if (std::string_view(c.socket).empty() && !c.base_path) {
        // Just the last two parts of the default are compared; the folders before them are left
        // open.
        EXPECT_EQ(config.socket_path.filename(), "mcp.sock");
        EXPECT_EQ(config.socket_path.parent_path().filename(), "com.tolvane.studio");
    } else {
        EXPECT_EQ(config.socket_path, c.socket);
    }
    EXPECT_EQ(config.default_voice, c.default_voice);
}

// Unlike the output folder, the socket path is neither trimmed nor expanded: " ~/x.sock" keeps its
// blank and its tilde. An empty voice falls back to "am_michael", yet " af_sky " stays as written,
// blanks included.
INSTANTIATE_TEST_SUITE_P(
    Table, SidecarConfigFromEnvironment,
    ::testing::Values(ConfigCase{"defaults", std::nullopt, std::nullopt, "", "am_michael"},
                      ConfigCase{"verbatim_path", " ~/x.sock", "bf_alice", " ~/x.sock", "bf_alice"},
                      ConfigCase{"empty_path_is_used", "", "", "", "am_michael"},
                      ConfigCase{"voice_keeps_its_spaces", "/s", " af_sky ", "/s", " af_sky "}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::mcp
