/*
 * Pins which relative paths may be joined to a project folder, and where the data, config and
 * cache folders lie for given environment variables. Error texts are compared whole, so a reworded
 * message fails here. The first table judges paths by their text, while the link tests build real
 * trees under a TempDir, because links can only be followed on disk. Tests that depend on the
 * environment set it through ScopedEnv objects, which must be alive when the path function is
 * called.
 */
#include "infra/paths.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::paths {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// Each row sets either joined or error and leaves the other null. The test branches on joined, so
// a row with both set would never have its error compared.
struct GuardCase {
    const char* name;
    const char* relative;
    const char* joined;  // nullptr when refused
    const char* error;
};

class PathGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(PathGuard, JoinsOrRefuses) {
    const GuardCase& c = GetParam();
    // The test does not create this folder: joining has to work without the project being on disk.
    const fs::path base = "/data/projects/p1";
    auto result = resolve_project_path(base, c.relative);
    if (c.joined) {
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, fs::path(c.joined));
    } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
}

// The path /../x breaks two rules and must be reported as absolute, which fixes the order of the
// checks. An inner .. is refused even where it would stay inside the project, as in a/../b. The
// name .studio is reserved only as the first component after any leading dot: ./.studio is
// refused, notes/.studio is joined.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathGuard,
    ::testing::Values(
        GuardCase{"nested", "chapters/one.md", "/data/projects/p1/chapters/one.md", nullptr},
        GuardCase{"dot_prefix", "./notes.md", "/data/projects/p1/./notes.md", nullptr},
        GuardCase{"empty_is_base", "", "/data/projects/p1", nullptr},
        GuardCase{"absolute", "/etc/passwd", nullptr,
                  "Invalid path '/etc/passwd': absolute paths are not allowed"},
        GuardCase{"dotdot_inside", "a/../b", nullptr, "Invalid path 'a/../b': '..' is not allowed"},
        GuardCase{"root_before_dotdot", "/../x", nullptr,
                  "Invalid path '/../x': absolute paths are not allowed"},
        GuardCase{"studio", ".studio/project.db", nullptr,
                  "Invalid path '.studio/project.db': '.studio' is reserved"},
        GuardCase{"studio_after_dot", "./.studio", nullptr,
                  "Invalid path './.studio': '.studio' is reserved"},
        GuardCase{"studio_deeper_is_fine", "notes/.studio", "/data/projects/p1/notes/.studio",
                  nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Without the third argument, the table above refuses a leading .studio; with Yes such a path is
// joined unchanged.
TEST(PathGuard, StudioAllowedWhereTheCallerAsks) {
    auto result = resolve_project_path("/p", ".studio/content/x.json", AllowStudio::Yes);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, fs::path("/p/.studio/content/x.json"));
}

TEST(PathGuard, RefusesLinksThatLeaveTheProject) {
    TempDir root;
    fs::create_directories(root / "project/inside");
    fs::create_directories(root / "outside");
    fs::create_symlink(root / "outside", root / "project/escape");
    fs::create_symlink(root / "project/inside", root / "project/alias");

    // Nothing in the text of escape/secret.md is forbidden, so only following the link shows where
    // it leads. The file itself does not exist, and the refusal must not depend on it.
    auto escaped = resolve_project_path(root / "project", "escape/secret.md");
    ASSERT_FALSE(escaped);
    EXPECT_EQ(escaped.error(), "Invalid path 'escape/secret.md': it leads outside the project");

    auto inside = resolve_project_path(root / "project", "alias/notes.md");
    ASSERT_TRUE(inside) << inside.error();
    // The answer keeps the name alias that the caller gave; the link's target is used for the
    // check alone.
    EXPECT_EQ(*inside, root / "project/alias/notes.md");
}

// A project whose private store is reached through links made by another program.
struct StudioLinkCase {
    const char* name;
    const char* relative;
    AllowStudio allow;
    const char* error;  // nullptr when joined
};

class PathGuardThroughLinks : public ::testing::TestWithParam<StudioLinkCase> {
protected:
    // The folders are made before the links because a link needs an existing parent folder. The
    // store lies at project/.studio, and inside/.studio is a folder of the same name one level
    // down.
    PathGuardThroughLinks() {
        testing::write_file(project() / ".studio/project.json", "{}");
        fs::create_directories(project() / ".studio/content");
        fs::create_directories(project() / "inside/.studio");
        fs::create_directories(m_root / "outside");
        // A relative link target is resolved from the folder holding the link, not from the
        // working directory, so lnk leads to project/.studio and self back to the project.
        fs::create_directory_symlink(".studio", project() / "lnk");
        fs::create_directory_symlink(".studio/content", project() / "deep");
        fs::create_directory_symlink(".", project() / "self");
        fs::create_directory_symlink("inside", project() / "alias");
        fs::create_symlink(".studio/project.json", project() / "record.json");
        fs::create_directory_symlink(m_root / "outside", project() / "escape");
    }
    fs::path project() const { return m_root / "project"; }

    TempDir m_root;
};

TEST_P(PathGuardThroughLinks, TheStoreRuleJudgesWhereTheLinksLead) {
    const StudioLinkCase& c = GetParam();
    auto result = resolve_project_path(project(), c.relative, c.allow);
    if (!c.error) {
        ASSERT_TRUE(result) << result.error();
        // An allowed path comes back as the plain join, with link names such as lnk left in place.
        EXPECT_EQ(*result, project() / c.relative);
    } else {
        ASSERT_FALSE(result) << *result;
        EXPECT_EQ(result.error(), c.error);
    }
}

// The rule looks at the path after its links are followed, while the message quotes the path as
// asked. In deep/new/x.json, deep leads to .studio/content, so the path is refused although new
// does not exist yet. The path self/.studio/project.db ends up directly in the store and is
// refused, but alias/.studio/x.md becomes inside/.studio/x.md, where the name is no longer first.
// A link out of the project keeps its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathGuardThroughLinks,
    ::testing::Values(
        StudioLinkCase{"file_in_linked_store", "lnk/project.json", AllowStudio::No,
                       "Invalid path 'lnk/project.json': '.studio' is reserved"},
        StudioLinkCase{"new_file_in_linked_store", "lnk/x.txt", AllowStudio::No,
                       "Invalid path 'lnk/x.txt': '.studio' is reserved"},
        StudioLinkCase{"the_link_itself", "lnk", AllowStudio::No,
                       "Invalid path 'lnk': '.studio' is reserved"},
        StudioLinkCase{"link_below_the_store", "deep/new/x.json", AllowStudio::No,
                       "Invalid path 'deep/new/x.json': '.studio' is reserved"},
        StudioLinkCase{"project_through_itself", "self/.studio/project.db", AllowStudio::No,
                       "Invalid path 'self/.studio/project.db': '.studio' is reserved"},
        StudioLinkCase{"file_link", "record.json", AllowStudio::No,
                       "Invalid path 'record.json': '.studio' is reserved"},
        StudioLinkCase{"allowed_where_asked", "lnk/project.json", AllowStudio::Yes, nullptr},
        StudioLinkCase{"deeper_store_name_is_fine", "alias/.studio/x.md", AllowStudio::No, nullptr},
        StudioLinkCase{"outside_stays_refused", "escape/x.md", AllowStudio::No,
                       "Invalid path 'escape/x.md': it leads outside the project"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DataDir, EnvironmentRules) {
    {
        // An empty value counts as unset, so the folder falls back to one below HOME.
        ScopedEnv data("TOLVANE_DATA_DIR", "");
        ScopedEnv home("HOME", "/home/writer");
        EXPECT_EQ(data_dir(), fs::path("/home/writer/tolvane/studio"));
    }
    {
        // A relative TOLVANE_DATA_DIR is taken as it stands, and project paths are built on it
        // without being made absolute.
        ScopedEnv data("TOLVANE_DATA_DIR", "relative/data");
        EXPECT_EQ(data_dir(), fs::path("relative/data"));
        EXPECT_EQ(project_db_path("abc"),
                  fs::path("relative/data/projects/abc/.studio/project.db"));
    }
    {
        // Unlike TOLVANE_DATA_DIR, a relative XDG_DATA_HOME is ignored in favour of .local/share
        // below HOME.
        ScopedEnv xdg("XDG_DATA_HOME", "not/absolute");
        ScopedEnv home("HOME", "/home/writer");
        EXPECT_EQ(app_data_dir(), fs::path("/home/writer/.local/share") / APP_IDENTIFIER);
    }
}

// A user the system does not list, so that no home folder can be found.
constexpr uid_t UNLISTED_USER = 54321;

TEST(DataDirDeathTest, WithoutAHomeFolderAnswersTheErrorInsteadOfStopping) {
    // Only root may switch to an arbitrary user id, and a listed user would give the lookup a home
    // folder to find.
    if (getuid() != 0 || getpwuid(UNLISTED_USER) != nullptr) {
        GTEST_SKIP() << "needs root and an unlisted user id";
    }
    ScopedEnv data("TOLVANE_DATA_DIR", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    // The body runs in a child process, so the change of user and the exit do not touch the other
    // tests. The child's exit code tells the outcomes apart: 2 when the user could not be changed,
    // 1 when a folder was found after all, 0 for the expected error. The pattern is anchored at
    // both ends, so stderr must hold that single line.
    EXPECT_EXIT(
        {
            if (setuid(UNLISTED_USER) != 0) std::exit(2);
            const auto dir = data_dir();
            std::fprintf(stderr, "%s\n", dir ? "a data directory" : dir.error().c_str());
            std::exit(dir ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "^Failed to get home directory\n$");
}

TEST(ConfigDir, FollowsXdgConfigHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg_config_home;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    };
    // An empty value and the byte 0xff, which is not valid UTF-8, both fall back to HOME like an
    // unset variable. An empty or unset HOME then gives no folder at all, whoever runs the test.
    const Case cases[] = {
        {"/cfg", "/home/writer", fs::path("/cfg") / APP_IDENTIFIER},
        {"", "/home/writer", fs::path("/home/writer/.config") / APP_IDENTIFIER},
        {std::nullopt, "/home/writer", fs::path("/home/writer/.config") / APP_IDENTIFIER},
        {"\xff", "/home/writer", fs::path("/home/writer/.config") / APP_IDENTIFIER},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg_config_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(app_config_dir(), c.expected)
            << c.xdg_config_home.value_or("(unset)") << " / " << c.home.value_or("(unset)");
    }
}

TEST(CacheDir, FollowsAnAbsoluteXdgCacheHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg_cache_home;
        fs::path expected;
    };
    // The row relative/cache must give the folder below HOME, not one below the working directory.
    const Case cases[] = {
        {"/var/cache/writer", fs::path("/var/cache/writer") / APP_IDENTIFIER},
        {"relative/cache", fs::path("/home/writer/.cache") / APP_IDENTIFIER},
        {"", fs::path("/home/writer/.cache") / APP_IDENTIFIER},
        {std::nullopt, fs::path("/home/writer/.cache") / APP_IDENTIFIER},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg_cache_home);
        ScopedEnv home("HOME", "/home/writer");
        EXPECT_EQ(app_cache_dir(), c.expected) << c.xdg_cache_home.value_or("(unset)");
    }
}

TEST(ProjectIds, OnlyPlainComponentsNameProjects) {
    for (const char* bad : {"", ".", "..", "a/b", "/x"})
        EXPECT_FALSE(is_valid_project_id(bad)) << bad;
    // The explicit length keeps the zero byte in the view. Built from the bare literal, the view
    // would end at it and test the valid id "a" instead.
    EXPECT_FALSE(is_valid_project_id(std::string_view("a\0b", 3)));
    EXPECT_TRUE(is_valid_project_id("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // Only one or two dots have a special meaning in a path; four dots are an ordinary folder
    // name.
    EXPECT_TRUE(is_valid_project_id("...."));
}

TEST(AudioFilePath, UsesTheLastComponentOnly) {
    ScopedEnv data("TOLVANE_DATA_DIR", "/d");
    const fs::path folder = "/d/projects/p/.studio/audio";
    EXPECT_EQ(project_audio_file_path("p", "p_ab.wav"), folder / "p_ab.wav");
    EXPECT_EQ(project_audio_file_path("p", "old/dir/p_ab.wav"), folder / "p_ab.wav");
    EXPECT_EQ(project_audio_file_path("p", "/tmp/x/p_1.wav"), folder / "p_1.wav");
    // When the last component is .. there is no file name to use, so the answer is the audio
    // folder itself and never its parent.
    EXPECT_EQ(project_audio_file_path("p", ".."), folder);
    EXPECT_EQ(project_audio_file_path("p", "a/.."), folder);
}

TEST(EnsureBaseDirs, IdempotentAndReportsFailure) {
    TempDir root;
    {
        ScopedEnv data("TOLVANE_DATA_DIR", (root / "data").string());
        ASSERT_TRUE(ensure_base_dirs());
        // The second call finds the folders already there and must still succeed.
        ASSERT_TRUE(ensure_base_dirs());
        EXPECT_TRUE(fs::is_directory(root / "data/projects"));
    }
    // A plain file stands where the data folder should be, so creating projects below it fails
    // with NotADirectory.
    testing::write_file(root / "file", "x");
    ScopedEnv data("TOLVANE_DATA_DIR", (root / "file").string());
    ::testing::internal::CaptureStdout();
    auto result = ensure_base_dirs();
    // The captured text is fetched before the assertions, since a failed ASSERT leaves the test at
    // once and would leave stdout captured for the tests after it.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), AppErrorKind::IoError);
    EXPECT_NE(printed.find("[ensure_base_dirs] ERROR creating directories at "), std::string::npos);
    EXPECT_NE(printed.find("(kind: NotADirectory)"), std::string::npos) << printed;
}

}  // namespace
}  // namespace tolvane::paths
