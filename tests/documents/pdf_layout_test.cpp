// Reading order of a page's words, and the running headers and footers
// dropped between pages.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "documents/pdf/pdf_layout.hpp"
#include "documents/pdf/pdf_line_cleanup.hpp"

namespace tolvane::documents {
namespace {

constexpr double WORD_HEIGHT = 11;
constexpr double GLYPH_WIDTH = 6;
constexpr double SPACE_WIDTH = 3.3;

// The words of one line of text with its top at y, as an extractor reports them.
void add_line(std::vector<PdfWord>& words, double x, double y, std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const auto word = text.substr(start, end - start);
        const double width = GLYPH_WIDTH * static_cast<double>(word.size());
        words.push_back({std::string(word), x, y, x + width, y + WORD_HEIGHT, end < text.size()});
        x += width + SPACE_WIDTH;
        start = end + 1;
    }
}

// Lines `leading` points apart from y on.
void add_lines(std::vector<PdfWord>& words, double x, double y,
               std::initializer_list<std::string_view> lines, double leading = 14) {
    for (const auto line : lines) {
        add_line(words, x, y, line);
        y += leading;
    }
}

// One text per line, a blank line where the layout saw a gap.
std::string read(const std::vector<PdfWord>& words) {
    std::string out;
    for (const auto& line : reconstruct_page_lines(words)) {
        if (line.after_gap) out += "\n";
        out += line.text + "\n";
    }
    return out;
}

TEST(ReconstructPageLines, ReadsColumnsOneAfterTheOther) {
    std::vector<PdfWord> words;
    add_lines(words, 320, 100, {"right one", "right two", "right three"});
    add_lines(words, 72, 100, {"left one", "left two", "left three"});
    EXPECT_EQ(read(words), "left one\nleft two\nleft three\nright one\nright two\nright three\n");
}

TEST(ReconstructPageLines, KeepsAFullWidthHeaderAboveTheColumns) {
    std::vector<PdfWord> words;
    add_line(words, 72, 50, "A header that runs across the whole width of the page");
    add_lines(words, 72, 100, {"left one", "left two"});
    add_lines(words, 320, 100, {"right one", "right two"});
    add_line(words, 300, 760, "7");
    EXPECT_EQ(read(words),
              "A header that runs across the whole width of the page\n\n"
              "left one\nleft two\nright one\nright two\n\n7\n");
}

TEST(ReconstructPageLines, KeepsAShortHeaderAndFooterOutOfTheColumns) {
    std::vector<PdfWord> words;
    add_line(words, 72, 50, "Title");
    add_lines(words, 72, 100, {"left column one", "left column two"});
    add_lines(words, 320, 100, {"right one", "right two"});
    // Under the gutter and the end of the left column.
    add_line(words, 290, 760, "1/2");
    EXPECT_EQ(read(words),
              "Title\n\nleft column one\nleft column two\nright one\nright two\n\n1/2\n");
}

TEST(ReconstructPageLines, ParagraphGapsLevelInBothColumnsDoNotInterleaveThem) {
    std::vector<PdfWord> words;
    add_lines(words, 72, 100, {"left a1", "left a2"});
    add_lines(words, 72, 150, {"left b1", "left b2"});
    add_lines(words, 320, 100, {"right a1", "right a2"});
    add_lines(words, 320, 150, {"right b1", "right b2"});
    EXPECT_EQ(read(words),
              "left a1\nleft a2\n\nleft b1\nleft b2\nright a1\nright a2\n\nright b1\nright b2\n");
}

TEST(ReconstructPageLines, ReadsDoubleSpacedTextAsOneRunOfLines) {
    std::vector<PdfWord> words;
    add_lines(words, 72, 100, {"left one", "left two", "left three"}, 28);
    add_lines(words, 320, 100, {"right one", "right two", "right three"}, 28);
    add_lines(words, 72, 220, {"after a wider gap"}, 28);
    EXPECT_EQ(read(words),
              "left one\nleft two\nleft three\nright one\nright two\nright three\n\n"
              "after a wider gap\n");
}

TEST(ReconstructPageLines, AWideGapWithinOneLineIsNoGutter) {
    std::vector<PdfWord> words;
    add_line(words, 72, 100, "Contents");
    add_line(words, 400, 100, "3");
    add_lines(words, 72, 114, {"a body line below it"});
    EXPECT_EQ(read(words), "Contents 3\na body line below it\n");
}

// Pages around a set of columns: which bands belong to it, and which stay
// outside it in their own place.
struct ColumnSetCase {
    const char* name;
    std::vector<PdfWord> words;
    std::string expected;
};

void PrintTo(const ColumnSetCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<PdfWord> layout(
    std::initializer_list<std::tuple<double, double, std::string_view>> lines) {
    std::vector<PdfWord> words;
    for (const auto& [x, y, text] : lines) add_line(words, x, y, text);
    return words;
}

class ColumnSets : public ::testing::TestWithParam<ColumnSetCase> {};

TEST_P(ColumnSets, ReadInReadingOrder) {
    EXPECT_EQ(read(GetParam().words), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ColumnSets,
    ::testing::Values(
        // The second column ends first; the first runs on below it after a
        // paragraph gap, and is read whole before the second.
        ColumnSetCase{"FirstColumnRunsOnBelowTheSecond",
                      layout({{72, 100, "left a1"},
                              {72, 114, "left a2"},
                              {72, 145, "left b1"},
                              {72, 159, "left b2"},
                              {320, 100, "right one"},
                              {320, 114, "right two"}}),
                      "left a1\nleft a2\n\nleft b1\nleft b2\nright one\nright two\n"},
        // A heading beside the second column's second line, with a gap below
        // both: not one line, and not read after the second column.
        ColumnSetCase{"HeadingLevelWithTheOtherColumn",
                      layout({{320, 100, "right one"},
                              {72, 114, "Heading"},
                              {320, 114, "right two"},
                              {72, 145, "left one"},
                              {72, 159, "left two"}}),
                      "Heading\n\nleft one\nleft two\nright one\nright two\n"},
        // Short terms beside their descriptions are a list, read entry by entry.
        ColumnSetCase{"TermsBesideDescriptions",
                      layout({{72, 100, "-a"},
                              {150, 100, "first option text"},
                              {150, 114, "runs on here"},
                              {72, 140, "-b"},
                              {150, 140, "second option text"},
                              {150, 154, "runs on too"}}),
                      "-a first option text\nruns on here\n\n-b second option text\nruns on "
                      "too\n"},
        // A running header whose halves sit over the two columns stays above them.
        ColumnSetCase{"HeaderHalvesOverTheColumns",
                      layout({{72, 50, "Running title"},
                              {320, 50, "Author"},
                              {72, 100, "left one"},
                              {72, 114, "left two"},
                              {320, 100, "right one"},
                              {320, 114, "right two"}}),
                      "Running title Author\n\nleft one\nleft two\nright one\nright two\n"}),
    [](const ::testing::TestParamInfo<ColumnSetCase>& param_info) {
        return std::string(param_info.param.name);
    });

TEST(ReconstructPageLines, JoinsWordsByTheirSpacing) {
    std::vector<PdfWord> words;
    // Split by a font change: no space reported and none in the geometry.
    words.push_back({"bold", 72, 100, 96, 111, false});
    words.push_back({"face", 96, 100, 120, 111, false});
    // No space reported, but a visible gap.
    words.push_back({"gap", 140, 100, 158, 111, false});
    EXPECT_EQ(read(words), "boldface gap\n");
    EXPECT_TRUE(reconstruct_page_lines({}).empty());
}

std::vector<PdfLine> page(std::initializer_list<PdfLine> lines) {
    return lines;
}

std::vector<std::string> texts(const std::vector<PdfLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
}

using Texts = std::vector<std::string>;

TEST(RemoveRunningLines, DropsHeadersAndFootersSetApartOnSeveralPages) {
    std::vector<std::vector<PdfLine>> pages = {
        page({{"The Long Road", false}, {"body one", true}, {"Page 1 of 3", true}}),
        page({{"The Long Road", false}, {"body two", true}, {"Page 2 of 3", true}}),
        // Not set apart by a gap: the same text is part of the body here.
        page({{"The Long Road", false}, {"body three", false}, {"Page 3 of 3", true}}),
    };
    remove_running_lines(pages);
    EXPECT_EQ(texts(pages[0]), (Texts{"body one"}));
    EXPECT_EQ(texts(pages[1]), (Texts{"body two"}));
    EXPECT_EQ(texts(pages[2]), (Texts{"The Long Road", "body three"}));
}

TEST(RemoveRunningLines, KeepsLinesThatDoNotRepeat) {
    std::vector<std::vector<PdfLine>> pages = {
        page({{"First title", false}, {"body", true}}),
        page({{"Second title", false}, {"body", true}}),
    };
    remove_running_lines(pages);
    EXPECT_EQ(texts(pages[0]), (Texts{"First title", "body"}));
    EXPECT_EQ(texts(pages[1]), (Texts{"Second title", "body"}));

    std::vector<std::vector<PdfLine>> single = {page({{"Header", false}, {"body", true}})};
    remove_running_lines(single);
    EXPECT_EQ(texts(single[0]), (Texts{"Header", "body"}));
}

}  // namespace
}  // namespace tolvane::documents
