// Where the lexicon, vocabulary and espeak-ng data are found: the shell's
// resource folder (its "resources" subfolder first), then the development
// folder the build assembles, else the error naming that folder.

#include "local_tts/resources_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

enum class Where { Nowhere, ResourcesSub, ResourceDir, Both, Dev, DanglingLinkInDev };

TEST(ResolveResourcesDir, FirstFolderHoldingTheLexiconWins) {
    const struct {
        Where lexicon;
        bool shell_names_dir;
        const char* expected;  // relative to the test folder; empty: the error
        bool dev_line;
    } cases[] = {
        {Where::ResourcesSub, true, "shell/resources", false},
        {Where::ResourceDir, true, "shell", false},
        {Where::Both, true, "shell/resources", false},
        {Where::Dev, true, "dev", true},
        {Where::Dev, false, "dev", true},
        {Where::ResourceDir, false, "", false},
        {Where::Nowhere, true, "", false},
        // A link whose target is not there yet reads as no lexicon.
        {Where::DanglingLinkInDev, true, "", false},
    };
    for (const auto& c : cases) {
        const TempDir root;
        const fs::path shell = root / "shell";
        const fs::path dev = root / "dev";
        fs::create_directories(shell / "resources");
        fs::create_directories(dev);
        if (c.lexicon == Where::ResourcesSub || c.lexicon == Where::Both)
            write_file(shell / "resources" / "tolvane_lexicon.json", "{}");
        if (c.lexicon == Where::ResourceDir || c.lexicon == Where::Both)
            write_file(shell / "tolvane_lexicon.json", "{}");
        if (c.lexicon == Where::Dev) write_file(dev / "tolvane_lexicon.json", "{}");
        if (c.lexicon == Where::DanglingLinkInDev)
            fs::create_symlink(root / "absent.json", dev / "tolvane_lexicon.json");

        std::ostringstream out;
        const ResourcePlaces places{
            .resource_dir = c.shell_names_dir ? std::optional(shell) : std::nullopt,
            .dev_dir = dev};
        auto found = resolve_resources_dir(places, out);
        if (*c.expected == '\0') {
            ASSERT_FALSE(found) << found->string();
            EXPECT_EQ(found.error(), "TTS resources not found in resource_dir or " + dev.string());
        } else {
            ASSERT_TRUE(found) << found.error();
            EXPECT_EQ(*found, root / c.expected);
        }
        EXPECT_EQ(out.str(),
                  c.dev_line ? "[local_tts] using dev resource dir: " + dev.string() + "\n" : "");
    }
}

// The build links the shipped files and the system's espeak-ng data into the
// development folder, so a checkout finds them without copies.
TEST(ResolveResourcesDir, TheDevelopmentFolderLinksTheSystemEspeakData) {
    const fs::path dev = development_resources_dir();
    EXPECT_TRUE(dev.is_absolute());
    EXPECT_TRUE(fs::is_directory(dev / "espeak-ng-data" / "lang")) << dev;
    for (const char* shipped : {"tolvane_lexicon.json", "tolvane_vocab.json"}) {
        EXPECT_TRUE(fs::is_symlink(dev / shipped)) << shipped;
        EXPECT_TRUE(fs::is_regular_file(dev / shipped)) << shipped;
    }
    std::ostringstream out;
    auto found = resolve_resources_dir({.resource_dir = std::nullopt, .dev_dir = dev}, out);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, dev);
}

}  // namespace
}  // namespace tolvane::local_tts
