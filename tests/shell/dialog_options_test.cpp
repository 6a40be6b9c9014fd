#include "shell/dialog_options.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

using testing::TempDir;

TEST(ExtensionPattern, MatchesTheExtensionInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"pdf", "*.[pP][dD][fF]"},
        {".pdf", "*.[pP][dD][fF]"},
        {"*.pdf", "*.[pP][dD][fF]"},
        {"mp4", "*.[mM][pP]4"},
        {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
        {"*", "*"},
        {"a?[*", "*.[aA][?][[][*]"},
        {"", "*."},
    };
    for (const auto& [extension, pattern] : cases) {
        EXPECT_EQ(extension_pattern(extension), pattern) << extension;
    }
}

TEST(DialogStart, SplitsTheDefaultPath) {
    TempDir dir;
    testing::write_file(dir / "exports/existing.pdf", "x");
    testing::write_file(dir / "home/notes.txt", "x");
    const std::string exports = (dir / "exports").string();
    // Where a path that names no folder starts: never the process's working folder.
    const std::filesystem::path home = dir / "home";
    struct Case {
        std::string default_path;
        std::optional<std::filesystem::path> folder;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"", home, std::nullopt},
        {"export.pdf", home, "export.pdf"},
        {exports, exports, std::nullopt},
        {exports + "/", exports + "/", std::nullopt},
        {exports + "/new.pdf", exports, "new.pdf"},
        {exports + "/existing.pdf", exports, "existing.pdf"},
        // A folder that does not exist is not where the dialog can start.
        {(dir / "gone/new.pdf").string(), home, "new.pdf"},
        // Relative folders have no meaning to the dialog.
        {"exports/new.pdf", home, "new.pdf"},
    };
    for (const Case& c : cases) {
        const DialogStart start = dialog_start(c.default_path, home);
        EXPECT_EQ(start.folder, c.folder) << c.default_path;
        EXPECT_EQ(start.name, c.name) << c.default_path;
    }
    // A fallback folder that is gone leaves the start to the dialog.
    EXPECT_EQ(dialog_start("", dir / "gone").folder, std::nullopt);
}

}  // namespace
}  // namespace tolvane::shell
