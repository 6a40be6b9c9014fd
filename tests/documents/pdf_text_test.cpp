// The text steps of PDF import: repairs, the line filter, headings and
// paragraphs, and the CommonMark normalisation.

#include <gtest/gtest.h>

#include <string>

#include "documents/pdf/normalize_markdown.hpp"
#include "documents/pdf/pdf_import.hpp"
#include "documents/pdf/pdf_line_cleanup.hpp"
#include "documents/pdf/pdf_markdown.hpp"
#include "documents/pdf/pdf_text_repair.hpp"

namespace tolvane::documents {
namespace {

// Runs each text step of the PDF import on short fixed strings and compares the exact result. The
// steps are tried one at a time first, through value-parameterised suites that take their rows
// from two small structs of input and expected answer. Plain tests then cover the heading
// decision, the CommonMark rendering and, last, the whole chain on one text that needs several
// steps at once. The tests share no state, so a row can be added or moved freely.
struct TextCase {
    std::string input;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Without it a failing row would be shown as the raw bytes of the struct.
// PrintToString quotes the input and escapes its line feeds.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.input);
}

// The empty fixture gives this function a suite name of its own. Several suites take TextCase
// rows, and each needs a separate class to be instantiated with its own table.
class InsertMissingSpaces : public ::testing::TestWithParam<TextCase> {};

TEST_P(InsertMissingSpaces, SeparatesRunTogetherWords) {
    EXPECT_EQ(insert_missing_spaces(GetParam().input), GetParam().expected);
}

// A space goes in after punctuation when a letter follows, and between a small letter and a
// capital. "3,5 and 3.5" stays whole because digits follow its marks, and "ABC" because no small
// letter comes before a capital.
INSTANTIATE_TEST_SUITE_P(
    Pairs, InsertMissingSpaces,
    ::testing::Values(TextCase{"end.Next", "end. Next"}, TextCase{"one,two", "one, two"},
                      TextCase{"3,5 and 3.5", "3,5 and 3.5"}, TextCase{"camelCase", "camel Case"},
                      TextCase{"Wait!Now?Yes", "Wait! Now? Yes"}, TextCase{"a;b:c", "a; b: c"},
                      TextCase{"ABC", "ABC"},
                      // Every decision reads the input: ".A" gets one space, no more.
                      TextCase{"x.Ab", "x. Ab"},
                      // Line feeds are never touched, and digits are no letters.
                      TextCase{"end.\nNext", "end.\nNext"}, TextCase{"a,1", "a,1"},
                      // Unicode case and letters, not ASCII only.
                      TextCase{"\u00e9t\u00e9\u00c9cole", "\u00e9t\u00e9 \u00c9cole"},
                      TextCase{"voil\u00e0,\u00e7a", "voil\u00e0, \u00e7a"}, TextCase{"", ""}));

class RepairMisdecodedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RepairMisdecodedText, RestoresCharacters) {
    EXPECT_EQ(repair_misdecoded_text(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RepairMisdecodedText,
    ::testing::Values(
        TextCase{"it\u00e2\u0080\u0099s", "it's"},
        TextCase{"\u00e2\u0080\u0098a\u00e2\u0080\u009cb\u00e2\u0080\u009d", "'a\"b\""},
        TextCase{"a\u00e2\u0080\u0094b\u00e2\u0080\u0093c\u00e2\u0080\u00a6", "a--b-c..."},
        TextCase{"\u00c3\u00a9t\u00c3\u00a9 \u00c3\u00a8 \u00c3\u00a0",
                 "\u00e9t\u00e9 \u00e8 \u00e0"},
        TextCase{"\u00c3\u00ab\u00c3\u00bc\u00c3\u00b1", "\u00eb\u00fc\u00f1"},
        // Correct text and lone pieces of a sequence stay as they are.
        TextCase{"caf\u00e9 \u00c3 \u00e2\u0080", "caf\u00e9 \u00c3 \u00e2\u0080"}));

class NormalizeTypography : public ::testing::TestWithParam<TextCase> {};

TEST_P(NormalizeTypography, UsesPlainPunctuation) {
    EXPECT_EQ(normalize_typography(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, NormalizeTypography,
    ::testing::Values(TextCase{"\u2018a\u2019 \u2032", "'a' '"},
                      TextCase{"\u201cHi\u201d 5\u2033", "\"Hi\" 5\""},
                      TextCase{"wait\u2026 now\u2014then \u2013 \u22125", "wait... now--then - -5"},
                      TextCase{"a\u00a0b", "a b"},
                      TextCase{"in\u00advis\u200bi\u200cb\u200dle\ufeff", "invisible"}));

TEST(UndoBackslashEscapes, ReplacesTheThreeSequencesInOrder) {
    // In memory the input holds a backslash before the space, before the n and before the hyphen.
    // The middle pair becomes a real line feed, and the other two just lose their backslash.
    EXPECT_EQ(undo_backslash_escapes("a\\ b\\nc\\-d"), "a b\nc-d");
    // "\\ n" first loses its backslash-space, and only then is "\n" looked for.
    EXPECT_EQ(undo_backslash_escapes("\\\\ n"), "\\ n");
    // A backslash before any other character, here the p, is left in place.
    EXPECT_EQ(undo_backslash_escapes("C:\\path"), "C:\\path");
}

// The flag is the filter's return value: true means the line stays in the text.
struct LineCase {
    std::string line;
    bool kept;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.line);
}

class KeepPdfLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(KeepPdfLine, DropsCountersAndPrintLines) {
    EXPECT_EQ(keep_pdf_line(GetParam().line), GetParam().kept);
}

// A counter is two numbers around one slash, with blanks around it ignored and a leading plus
// allowed. A second slash, a minus, a missing number or the four digits of "123/4567" make it
// ordinary text. The empty line has to be kept, since blank lines separate headings and paragraphs
// later on.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeepPdfLine,
    ::testing::Values(LineCase{"12/340", false}, LineCase{"+3/4", false},
                      LineCase{"  3/12\t", false}, LineCase{"1/2/3", true},
                      LineCase{"123/4567", true}, LineCase{"3/", true}, LineCase{"a/b", true},
                      LineCase{"-3/4", true}, LineCase{"", true}, LineCase{"Plain text", true},
                      LineCase{"https://www.gutenberg.org/files/84/84-h.htm", false},
                      LineCase{"12/19/26, 4:51 PM The Project Gutenberg eBook of gutenberg.org",
                               false},
                      LineCase{"Proofread at pgdp.net by volunteers", true},
                      LineCase{"Visit gutenberg.org AM radio", false},
                      LineCase{"See https://example.org today", true}));

class PdfTextToMarkdown : public ::testing::TestWithParam<TextCase> {};

TEST_P(PdfTextToMarkdown, RebuildsHeadingsAndParagraphs) {
    EXPECT_EQ(pdf_text_to_markdown(GetParam().input), GetParam().expected);
}

// Lines of a paragraph are joined by one space, except after a hyphen at the line end, where
// "exam-" and "ple" close up to "example". A counter between two lines disappears without breaking
// the paragraph, as "x y" shows. A row of twenty dashes is dropped but does break it, while "---"
// survives as a rule. The finished sentence that ends its paragraph is 65 bytes long. Empty input
// still yields one line feed.
INSTANTIATE_TEST_SUITE_P(
    Lines, PdfTextToMarkdown,
    ::testing::Values(
        TextCase{"INTRODUCTION\n\nIt began.", "# INTRODUCTION\n\nIt began.\n"},
        // Followed directly by text, capitals are no heading.
        TextCase{"INTRODUCTION\nit began.", "INTRODUCTION it began.\n"},
        TextCase{"IV\nThe road.", "# IV\n\nThe road.\n"},
        TextCase{"Chapter 12: The long road home to the northern valleys\n\nText",
                 "### Chapter 12: The long road home to the northern valleys\n\nText\n"},
        TextCase{"Part One\n\nx", "# Part One\n\nx\n"},
        // "CHAPTER TWO" followed by text: the prefix rule decides, and says no.
        TextCase{"CHAPTER TWO\nbegins here", "CHAPTER TWO begins here\n"},
        TextCase{"Section\n\nx", "Section\n\nx\n"},
        // Heading levels by length: under 30 bytes, under 50, and longer.
        TextCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZABC\n", "# ABCDEFGHIJKLMNOPQRSTUVWXYZABC\n"},
        TextCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD\n", "## ABCDEFGHIJKLMNOPQRSTUVWXYZABCD\n"},
        TextCase{"THE FIFTY BYTE HEADING IS THIS ONE, AT LENGTH FIFTY",
                 "### THE FIFTY BYTE HEADING IS THIS ONE, AT LENGTH FIFTY\n"},
        TextCase{"the exam-\nple was", "the example was\n"},
        TextCase{"first line\n   second line  \n\n\nnext", "first line second line\n\nnext\n"},
        // A long finished sentence ends the paragraph at the next capital; a short one does not.
        TextCase{"This opening sentence is long enough to pass the sixty byte mark.\nThen more",
                 "This opening sentence is long enough to pass the sixty byte mark.\n\nThen "
                 "more\n"},
        TextCase{"Short one.\nThen more", "Short one. Then more\n"},
        TextCase{"a\n--------------------\nb", "a\n\nb\n"},
        TextCase{"a\n\n---\n\nb", "a\n\n---\n\nb\n"}, TextCase{"x\n12/340\ny", "x y\n"},
        TextCase{"\r\nline\r\n", "line\n"}, TextCase{"", "\n"}, TextCase{"\n\n  \n", "\n"}));

TEST(IsHeadingLine, ReadsTheNextLineOfTheList) {
    const std::vector<std::string_view> lines = {"NOTES", "", "TITLE", "text", "XIV", "more"};
    // The line is passed in separately, and the index serves to find the line after it. NOTES is a
    // heading because entry 1 is blank.
    EXPECT_TRUE(is_heading_line("NOTES", 0, lines));
    EXPECT_FALSE(is_heading_line("TITLE", 2, lines));
    // A Roman numeral is a heading even with text directly below it, unlike TITLE above.
    EXPECT_TRUE(is_heading_line("XIV", 4, lines));
    // The last line has no next line, which counts as blank.
    EXPECT_TRUE(is_heading_line("MORE", 5, lines));
    // A blank next line is not enough: a line without letters is no heading.
    EXPECT_FALSE(is_heading_line("123", 5, lines));
}

TEST(NormalizeMarkdown, RendersCanonicalCommonMark) {
    auto rendered = normalize_markdown("* one\n* two\n\nSome *stress* and ~~strike~~\n");
    // Stops the test here on failure, because the next line dereferences the result.
    ASSERT_TRUE(rendered) << rendered.error();
    EXPECT_EQ(*rendered, "  - one\n  - two\n\nSome *stress* and ~~strike~~\n");
}

TEST(MarkdownFromPdfText, RunsEveryStepInOrder) {
    // The input mixes a curly quote, a misdecoded accent, a missing space, a word split over two
    // lines and backslash-n pairs that are still two characters each. The pairs end up as a real
    // paragraph break. The "---" passes through the paragraph step unchanged and becomes "-----"
    // in the CommonMark rendering.
    EXPECT_EQ(markdown_from_pdf_text("INTRODUCTION\n\nIt\u2019s Caf\u00c3\u00a9 time.Now the exam-"
                                     "\nple ends\\n\\nhere.\n\n---\n\nfinal"),
              "# INTRODUCTION\n\nIt's Caf\u00e9 time. Now the example ends\n\nhere.\n\n-----\n\n"
              "final\n");
}

}  // namespace
}  // namespace tolvane::documents
