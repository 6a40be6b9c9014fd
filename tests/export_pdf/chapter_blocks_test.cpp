/*
 * Checks how a chapter's text is cut into an ordered list of text and image blocks, for Markdown
 * and HTML image references. The table rows lay out files in a scratch project, run the cut and
 * compare the blocks, with image paths resolved against the document's folder. Two further tests
 * cover absolute paths and symbolic links. Throughout, an image becomes a block only if its file
 * exists inside the project.
 */
#include "export_pdf/chapter_blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;
using Kind = ChapterBlock::Kind;

// A project folder "p" in a scratch folder, its document in "p/notes".
class ProjectFolders {
protected:
    fs::path project() const { return m_root / "p"; }
    // Only the path is formed here; a test has to create the folder itself.
    fs::path folder() const { return project() / "notes"; }
    // The parent of the project folder, reached from the document as "../..". It is still inside
    // the scratch folder.
    fs::path outside() const { return m_root.path(); }

private:
    testing::TempDir m_root;
};

// Files on disk and image paths are relative to the document's folder.
struct BlockCase {
    std::string name;
    std::vector<std::string> files_on_disk;
    std::string text;
    std::vector<ChapterBlock> blocks;
};

void PrintTo(const BlockCase& row, std::ostream* out) {
    *out << row.name;
}

// The folders come from a plain base class, so that this parameterized fixture and the simple one
// further down can share them.
class ChapterBlocks : public ProjectFolders, public ::testing::TestWithParam<BlockCase> {};

ChapterBlock text(std::string content) {
    return {Kind::Text, std::move(content)};
}
// In table rows the path is relative and the test completes it; elsewhere it is given in full.
ChapterBlock image(std::string path) {
    return {Kind::Image, std::move(path)};
}

TEST_P(ChapterBlocks, CutTheTextAtItsImages) {
    fs::create_directories(folder());
    for (const std::string& name : GetParam().files_on_disk) {
        // A name may climb with "..", which puts the file elsewhere in the project or outside it.
        // The content is no real picture, so the cut cannot depend on decoding it.
        testing::write_file(folder() / name, "image");
    }
    std::vector<ChapterBlock> expected = GetParam().blocks;
    for (ChapterBlock& block : expected) {
        // Joining does not normalise, so "../pic.png" is expected with its ".." still in place
        // after the folder.
        if (block.kind == Kind::Image) block.value = (folder() / block.value).string();
    }
    EXPECT_EQ(chapter_blocks(GetParam().text, folder(), project()), expected);
}

// Text pieces are trimmed, and pieces left empty are dropped, so "Text ![a picture](pic.png) more"
// gives "Text", the image and "more". If no block at all remains, the whole text comes back
// trimmed as one block, with the dead reference still in it; this way the result is never empty in
// these rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChapterBlocks,
    ::testing::Values(
        BlockCase{"AnImageBetweenWords",
                  {"pic.png"},
                  "Text ![a picture](pic.png) more",
                  {text("Text"), image("pic.png"), text("more")}},
        BlockCase{"AMissingImageIsDropped",
                  {},
                  "Text ![a picture](pic.png) more",
                  {text("Text"), text("more")}},
        BlockCase{"AdjacentReferencesLeaveNoEmptyText",
                  {"a.png", "b.png"},
                  "<img src=\"a.png\"/>![b](b.png)",
                  {image("a.png"), image("b.png")}},
        BlockCase{"ASingleQuotedSourceIsText",
                  {"a.png"},
                  "<img src='a.png'>",
                  {text("<img src='a.png'>")}},
        BlockCase{"AReferenceInsideATagIsNotASecondImage",
                  {"b.png", "c.png"},
                  "<img alt=\"![b](b.png)\" src=\"c.png\">",
                  {image("c.png")}},
        BlockCase{
            "UnicodeSpaceInsideATag", {"a.png"}, "<img\u3000src=\"a.png\">", {image("a.png")}},
        BlockCase{"AnImageElsewhereInTheProject",
                  {"../pic.png"},
                  "![p](../pic.png)",
                  {image("../pic.png")}},
        BlockCase{"AnImageOutsideTheProjectIsDropped",
                  {"../../pic.png"},
                  "a ![p](../../pic.png) b",
                  {text("a"), text("b")}},
        BlockCase{"AWebAddressIsDropped",
                  {},
                  "a ![x](https://example.com/x.png) b",
                  {text("a"), text("b")}},
        BlockCase{
            "TextWithoutBlocksIsKeptWhole", {}, "  ![x](gone.png)  ", {text("![x](gone.png)")}},
        BlockCase{"AnEmptyTextGivesOneEmptyBlock", {}, "", {text("")}}),
    [](const auto& row) { return row.param.name; });

class ChapterBlockPaths : public ProjectFolders, public ::testing::Test {};

TEST_F(ChapterBlockPaths, AnAbsolutePathInsideTheProjectIsTakenUnchanged) {
    testing::write_file(project() / "shots" / "one.png", "image");
    const std::string path = (project() / "shots" / "one.png").string();
    // The value must equal the given string, not a path rebuilt relative to the document.
    EXPECT_EQ(chapter_blocks("![s](" + path + ")", folder(), project()), std::vector{image(path)});
}

TEST_F(ChapterBlockPaths, NothingOutsideTheProjectIsPointedAt) {
    // The file really exists, so the references below are dropped for where it lies and not
    // because it is missing.
    testing::write_file(outside() / "secret.png", "image");
    fs::create_directories(folder());
    // Both links sit inside the project and pass a check on the path's text alone. Only resolving
    // them shows that leak.png and door/secret.png end up outside.
    fs::create_symlink(outside() / "secret.png", folder() / "leak.png");
    fs::create_directory_symlink(outside(), folder() / "door");
    const std::string absolute = (outside() / "secret.png").string();
    EXPECT_EQ(chapter_blocks("a ![s](" + absolute + ") b ![l](leak.png) c ![d](door/secret.png)",
                             folder(), project()),
              (std::vector{text("a"), text("b"), text("c")}));
}

}  // namespace
}  // namespace tolvane::export_::pdf
