/*
 * Checks the two steps between a list of paths and the folders a file manager is asked to open.
 * The first step turns strings into normalised absolute paths or returns one error text, and needs
 * real files, so its test builds a small tree in a temporary folder. The second works out which
 * folders to open for paths given as plain literals. The two are tested apart, with no state
 * shared between them.
 */
#include "shell/reveal_items.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(CheckRevealPaths, AdmitsOnlyAbsolutePathsThatExist) {
    TempDir dir;
    testing::write_file(dir / "a/one.md", "1");
    const std::string one = (dir / "a/one.md").string();
    const std::string folder = (dir / "a").string();
    const std::string missing = (dir / "a/two.md").string();
    // The explicit length of 8 keeps the leading NUL, which a plain C string would end at. A check
    // that stopped at the NUL would see the existing folder and admit the path.
    const std::string with_nul = folder + std::string("\0/one.md", 8);
    struct Case {
        std::vector<std::string> paths;
        // Holds the expected paths on success; when it is empty, `error` must match exactly. `/./`
        // must be gone from the result, because path comparison goes element by element.
        std::optional<std::vector<fs::path>> shown;
        std::string error;
    };
    const Case cases[] = {
        {{one}, std::vector<fs::path>{one}, ""},
        {{one, folder}, std::vector<fs::path>{one, folder}, ""},
        {{folder + "/./one.md"}, std::vector<fs::path>{one}, ""},
        {{}, std::nullopt, "no path to reveal"},
        {{"a/one.md"}, std::nullopt, "path a/one.md is not absolute"},
        {{one, "../one.md"}, std::nullopt, "path ../one.md is not absolute"},
        {{missing}, std::nullopt, "path " + missing + " does not exist"},
        {{with_nul}, std::nullopt, "path " + with_nul + " does not exist"},
    };
    for (const Case& c : cases) {
        auto checked = check_reveal_paths(c.paths);
        // `back()` needs a non-empty list. In the failing cases with paths, the last one is the
        // path at fault.
        const std::string label = c.paths.empty() ? "(none)" : c.paths.back();
        if (c.shown) {
            ASSERT_TRUE(checked) << label << ": " << checked.error();
            EXPECT_EQ(*checked, *c.shown) << label;
        } else {
            ASSERT_FALSE(checked) << label;
            EXPECT_EQ(checked.error(), c.error);
        }
    }
}

TEST(RevealFolders, OpensEachParentOnceInOrder) {
    // The third path shares `/d/b` with the first and adds nothing. The folder `/d/b` given as an
    // item counts by its own parent, so `/d` comes last.
    EXPECT_EQ(reveal_folders({"/d/b/x.md", "/d/a/y.md", "/d/b/z.md", "/d/b"}),
              (std::vector<fs::path>{"/d/b", "/d/a", "/d"}));
    // The root is its own parent, so it still yields one folder.
    EXPECT_EQ(reveal_folders({"/"}), (std::vector<fs::path>{"/"}));
}

}  // namespace
}  // namespace tolvane::shell
