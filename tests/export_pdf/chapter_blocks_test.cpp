#include "export/pdf/chapter_blocks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;
using Kind = ChapterBlock::Kind;

// The expected blocks, image paths relative to the document's folder unless absolute.
struct BlockCase {
    std::string name;
    std::vector<std::string> images_on_disk;
    std::string text;
    std::vector<ChapterBlock> blocks;
};

void PrintTo(const BlockCase& row, std::ostream* out) {
    *out << row.name;
}

class ChapterBlocks : public ::testing::TestWithParam<BlockCase> {
protected:
    testing::TempDir m_folder;
};

ChapterBlock text(std::string content) {
    return {Kind::Text, std::move(content)};
}
ChapterBlock image(std::string path) {
    return {Kind::Image, std::move(path)};
}

TEST_P(ChapterBlocks, CutTheTextAtItsImages) {
    for (const std::string& name : GetParam().images_on_disk) {
        testing::write_file(m_folder / name, "image");
    }
    std::vector<ChapterBlock> expected = GetParam().blocks;
    for (ChapterBlock& block : expected) {
        if (block.kind == Kind::Image && !block.value.starts_with('/')) {
            block.value = (m_folder.path() / block.value).string();
        }
    }
    EXPECT_EQ(chapter_blocks(GetParam().text, m_folder.path()), expected);
}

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
        BlockCase{"AWebAddressIsDropped",
                  {},
                  "a ![x](https://example.com/x.png) b",
                  {text("a"), text("b")}},
        BlockCase{
            "TextWithoutBlocksIsKeptWhole", {}, "  ![x](gone.png)  ", {text("![x](gone.png)")}},
        BlockCase{"AnEmptyTextGivesOneEmptyBlock", {}, "", {text("")}}),
    [](const auto& row) { return row.param.name; });

TEST(ChapterBlocksAbsolute, AnAbsolutePathIsTakenUnchanged) {
    testing::TempDir elsewhere;
    testing::write_file(elsewhere / "shot.png", "image");
    const std::string path = (elsewhere.path() / "shot.png").string();
    EXPECT_EQ(chapter_blocks("![s](" + path + ")", "/nowhere"), std::vector{image(path)});
}

}  // namespace
}  // namespace tolvane::export_::pdf
