// The reference-material prompt: indentation, the attachment budget and its
// cut, the entry headers, the numbering and the instruction paragraph.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "research/reference_prompt.hpp"

namespace tolvane::research {
namespace {

// The note as it reads before indentation. It starts with a line break, so in a finished block it
// stands on its own line with four spaces in front; the tests put those in by replacing the first
// character.
constexpr std::string_view TOO_LARGE_NOTE =
    "\n[... truncated — file too large for local model context]";

chat::ContextFilePayload file(std::string name, std::string content) {
    return {std::move(name), "text/markdown", std::move(content), 0};
}

// A missing heading and an empty one are different inputs, hence the optional. The designated
// initialisers must keep the order in which the members are declared.
knowledge::SearchResult chunk(std::string type, std::string id, std::string content,
                              std::optional<std::string> heading) {
    return {.source_type = std::move(type),
            .source_id = std::move(id),
            .content = std::move(content),
            .heading_context = std::move(heading)};
}

struct IndentCase {
    std::string_view name;
    std::string_view text;
    std::string_view indented;
};

class IndentBlock : public ::testing::TestWithParam<IndentCase> {};

// The result has no line break at its end, whether or not the text had one.
TEST_P(IndentBlock, IndentsEveryLineThatHasText) {
    EXPECT_EQ(indent_block(GetParam().text), GetParam().indented);
}

// A carriage return is dropped only as part of a CRLF pair; alone, it stays inside its line. The
// last case shows what the indentation is for: content that looks like a source header is moved
// off the left margin, where the real headers stand.
INSTANTIATE_TEST_SUITE_P(
    Texts, IndentBlock,
    ::testing::Values(IndentCase{"empty", "", ""}, IndentCase{"one_line", "x", "    x"},
                      IndentCase{"final_break_adds_no_line", "a\nb\n", "    a\n    b"},
                      IndentCase{"blank_lines_stay_empty", "a\n\nb", "    a\n\n    b"},
                      IndentCase{"crlf", "a\r\nb\r\n", "    a\n    b"},
                      IndentCase{"lone_cr_kept", "a\rb", "    a\rb"},
                      IndentCase{"leading_break", "\na", "\n    a"},
                      IndentCase{"header_like_content", "[1] [x", "    [1] [x"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Tests both sides of each step: 11 still has the smallest budget and 12 the next, 15 keeps that
// one and 16 has the largest. Above 16 it grows no further.
TEST(AttachmentBudget, FollowsTheMachinesMemory) {
    EXPECT_EQ(attachment_budget(8), 26'214u);
    EXPECT_EQ(attachment_budget(11), 26'214u);
    EXPECT_EQ(attachment_budget(12), 52'428u);
    EXPECT_EQ(attachment_budget(15), 52'428u);
    EXPECT_EQ(attachment_budget(16), 104'857u);
    EXPECT_EQ(attachment_budget(128), 104'857u);
}

TEST(AttachmentsBlock, SingleFileMakesTheFiveLineContext) {
    const std::vector files = {file("a.md", "x")};
    auto block = build_attachments_block(files, attachment_budget(8), 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->count, 1u);
    // The block's text leaves out the context tags, so the caller adds them. Each entry ends with
    // a blank line, the last one included.
    EXPECT_EQ(std::string(CONTEXT_OPEN) + block->text + std::string(CONTEXT_CLOSE),
              "<context>\n[1] [Attached: a.md]\n    x\n\n</context>");
}

// A file of nothing but whitespace is skipped before numbering, so b.md is still [1]. If no file
// is left, the result is empty rather than a block with a count of 0.
TEST(AttachmentsBlock, BlankFilesTakeNoNumberAndNoFileGivesNothing) {
    const std::vector files = {file("blank.md", "  \n\t "), file("b.md", "b\n")};
    auto block = build_attachments_block(files, 100, 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->count, 1u);
    EXPECT_EQ(block->text, "[1] [Attached: b.md]\n    b\n\n");
    EXPECT_FALSE(build_attachments_block(std::vector{file("blank.md", " ")}, 100, 1));
    EXPECT_FALSE(build_attachments_block({}, 100, 1));
}

// The budget is 26,214, so the 30,000 characters are cut there and the note follows. Nothing
// remains for next.md, which gets neither a header nor a number.
TEST(AttachmentsBlock, TheFileThatCrossesTheBudgetIsCutAndTheRestLeftOut) {
    const std::vector files = {file("big.txt", std::string(30'000, 'a')), file("next.md", "n")};
    auto block = build_attachments_block(files, attachment_budget(8), 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->count, 1u);
    EXPECT_EQ(block->text, "[1] [Attached: big.txt]\n    " + std::string(26'214, 'a') +
                               std::string(TOO_LARGE_NOTE).replace(0, 1, "\n    ") + "\n\n");
}

// Here the budget is 10 and the first file has 11 bytes, one too many, so it is cut and b is left
// out.
TEST(AttachmentsBlock, TheNoteCountsAgainstTheBudget) {
    // The first file's cut text and note spend the whole budget of 10.
    const std::vector files = {file("a", "0123456789X"), file("b", "b")};
    auto block = build_attachments_block(files, 10, 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->count, 1u);
    // Whole files that fit leave room for the next one.
    auto both =
        build_attachments_block(std::vector{file("a", "12345"), file("b", "123456")}, 10, 4);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->count, 2u);
    // The third argument is the first number to give out, so the entries are [4] and [5]. File a
    // uses 5 of the 10 bytes; b has 6 and is cut to the remaining 5. Headers are not counted, as
    // the first alone is longer than 10.
    EXPECT_EQ(both->text, "[4] [Attached: a]\n    12345\n\n[5] [Attached: b]\n    12345" +
                              std::string(TOO_LARGE_NOTE).replace(0, 1, "\n    ") + "\n\n");
}

// The budget counts bytes, but the cut moves on to the end of the character it falls in. Here 3
// bytes are kept for a budget of 2, and the z is dropped.
TEST(AttachmentsBlock, ACutInsideACharacterKeepsTheWholeCharacter) {
    // "é" is two bytes; a budget of 2 falls inside it.
    auto block = build_attachments_block(std::vector{file("f", "aéz")}, 2, 1);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->text,
              "[1] [Attached: f]\n    aé\n    [... truncated — file too large for "
              "local model context]\n\n");
}

// A file entry shows its heading and path, or the path alone without a heading; an empty heading
// still prints the bar. A chat entry never shows its id and falls back to "Earlier conversation".
// Web results are numbered on from the chunks, with the URL as a last indented line.
TEST(ContextBlock, HeadersByKindOfSource) {
    const std::vector chunks = {
        chunk("file", "act1.md", "Scene text", "Act 1 > Scene 2"),
        chunk("file", "notes.md", "Plain", std::nullopt),
        chunk("file", "empty.md", "E", ""),
        chunk("chat", "c1:2", "Q and A", std::nullopt),
        chunk("chat", "c1:3", "More", "About the ending"),
    };
    const std::vector web = {chat::WebResult{"Harbour", "https://h.example", "Boats\nand more"}};
    auto block = build_context_block(chunks, web);
    ASSERT_TRUE(block);
    EXPECT_EQ(*block,
              "<context>\n"
              "[1] [Source: Act 1 > Scene 2 | act1.md]\n    Scene text\n\n"
              "[2] [Source: notes.md]\n    Plain\n\n"
              "[3] [Source:  | empty.md]\n    E\n\n"
              "[4] [Chat: Earlier conversation]\n    Q and A\n\n"
              "[5] [Chat: About the ending]\n    More\n\n"
              "[6] [Web: Harbour]\n    Boats\n    and more\n    URL: https://h.example\n\n"
              "</context>");
    // With neither chunks nor web results there is no block at all, not an empty pair of tags.
    EXPECT_FALSE(build_context_block({}, {}));
}

// One source needs its own wording, "1 source, numbered [1]", where more give a range. The prompt
// relies on the layout tested above: headers at the left margin and content indented.
TEST(RagPrompt, CountSentenceAndLayout) {
    EXPECT_EQ(build_rag_prompt("Why?", "<context>\nC\n</context>", 1),
              "Use the following reference material to help answer the question. It contains "
              "exactly 1 source, numbered [1]. Each source starts with a header line like \"[1] "
              "[Source: path]\" at the left margin; the indented lines beneath a header are that "
              "source's content. Cite sources by number (e.g. [1], [2]) when relevant. If "
              "something does not appear in a numbered source, do not attribute it to one."
              "\n\n<context>\nC\n</context>\n\nWhy?");
    // The count is taken from the argument and not worked out from the context: "c" holds no
    // numbered source, yet the sentence says 4. The caller has to pass the number that matches.
    const std::string four = build_rag_prompt("q", "c", 4);
    EXPECT_NE(four.find("It contains exactly 4 sources, numbered [1] through [4]. Each"),
              std::string::npos);
    // The question comes last, after the context and a blank line.
    EXPECT_TRUE(four.ends_with("\n\nc\n\nq"));
}

}  // namespace
}  // namespace tolvane::research
