// The summary files: what reads back as a summary, the folder made on the
// first write, and ids that must never name a file outside the folder.

#include <filesystem>
#include <optional>
#include <string>

#include "chat/summaries.hpp"
#include "chat_fixture.hpp"
#include "infra/paths.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::chat::testing {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

// Tests build the path of the summaries themselves, so a change of folder or file name in the code
// under test shows up as a failure.
class Summaries : public ChatStoreTest {
protected:
    fs::path folder() const { return paths::project_studio_dir(project) / "chat_summaries"; }
};

// An empty optional in read means the stored bytes must count as no summary at all.
struct ReadCase {
    std::string name;
    std::string stored;
    std::optional<std::string> read;
};

class SummaryText : public Summaries, public ::testing::WithParamInterface<ReadCase> {};

// The file is written directly and not through write_summary, so bytes the writer might not
// produce can be tried as well.
TEST_P(SummaryText, ReadsBackUntrimmedUnlessBlank) {
    write_file(folder() / "c1.txt", GetParam().stored);
    EXPECT_EQ(summaries::read_summary(project, "c1"), GetParam().read);
}

// Blank includes Unicode spaces: U+00A0 and U+3000 alone read as no summary. The byte 0xff never
// occurs in UTF-8, and one such byte discards the whole text, not just itself.
INSTANTIATE_TEST_SUITE_P(Files, SummaryText,
                         ::testing::Values(ReadCase{"Text", "They met.", "They met."},
                                           ReadCase{"SpacesKept", "  They met.\n", "  They met.\n"},
                                           ReadCase{"Empty", "", std::nullopt},
                                           ReadCase{"OnlySpaces", " \n\t\r\n ", std::nullopt},
                                           ReadCase{"OnlyUnicodeSpaces", "\u00a0\u3000",
                                                    std::nullopt},
                                           ReadCase{"NotUtf8", "They \xff met.", std::nullopt}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(Summaries, WriteMakesTheFolderAndReplacesTheText) {
    // Removing the parent as well means the write has to make both folder levels.
    fs::remove_all(paths::project_studio_dir(project));
    summaries::write_summary(project, "c1", "First.");
    EXPECT_EQ(read_file(folder() / "c1.txt"), "First.");
    summaries::write_summary(project, "c1", "Second.");
    EXPECT_EQ(summaries::read_summary(project, "c1"), "Second.");

    // An empty text empties the file but does not delete it; it then reads as no summary, just
    // like a missing file.
    summaries::write_summary(project, "c1", "");
    EXPECT_TRUE(fs::exists(folder() / "c1.txt"));
    EXPECT_EQ(summaries::read_summary(project, "c1"), std::nullopt);
}

// Deleting an id that has no file must pass quietly, and deleting c1 must leave c2 alone.
TEST_F(Summaries, DeleteRemovesTheFileAndIgnoresAMissingOne) {
    summaries::delete_summary(project, "never-written");
    summaries::write_summary(project, "c1", "They met.");
    summaries::write_summary(project, "c2", "They parted.");
    summaries::delete_summary(project, "c1");
    EXPECT_FALSE(fs::exists(folder() / "c1.txt"));
    EXPECT_EQ(summaries::read_summary(project, "c2"), "They parted.");
}

class UnsafeConversationId : public Summaries, public ::testing::WithParamInterface<std::string> {};

// Each id must be turned down by read, write and delete alike. The bait makes the read check
// count: "../x" joined to the folder with ".txt" added would reach x.txt one level up, which
// exists and holds text.
TEST_P(UnsafeConversationId, NamesNoFile) {
    const std::string id = GetParam();
    // Where a joined path would land for each of the ids, prepared as bait.
    const fs::path studio = paths::project_studio_dir(project);
    for (const fs::path& bait : {studio / "x.txt", folder() / "a" / "b.txt", folder() / "a\\b.txt",
                                 folder() / ".txt", folder() / "..txt", folder() / "...txt"}) {
        write_file(bait, "bait");
    }
    EXPECT_EQ(summaries::read_summary(project, id), std::nullopt);
    summaries::write_summary(project, id, "written");
    summaries::delete_summary(project, id);
    // A .txt file left under the studio folder with anything but the bait text in it fails the
    // test.
    for (const auto& entry : fs::recursive_directory_iterator(studio)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            EXPECT_EQ(read_file(entry.path()), "bait") << entry.path();
        }
    }
}

// The last id is given with its length of 7 because it holds a null byte; built from the literal
// alone it would end after "x".
INSTANTIATE_TEST_SUITE_P(Ids, UnsafeConversationId,
                         ::testing::Values("../x", "a/b", "a\\b", "", ".", "..",
                                           std::string("x\0/../y", 7)));

TEST_F(Summaries, AProjectIdThatIsNoPlainNameHasNoSummaries) {
    summaries::write_summary(project, "c1", "They met.");
    // A sibling path that leads back to a real project's name; even so, the read finds nothing and
    // the delete leaves the real file in place.
    const std::string sideways = "../" + project;
    EXPECT_EQ(summaries::read_summary(sideways, "c1"), std::nullopt);
    summaries::delete_summary(sideways, "c1");
    EXPECT_EQ(summaries::read_summary(project, "c1"), "They met.");
}

}  // namespace
}  // namespace tolvane::chat::testing
