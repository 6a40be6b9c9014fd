// The document chunker: headings and their trails, offsets, sentence splits,
// the folding of small chunks, and the screenplay's rendered lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/unicode_space.hpp"
#include "knowledge/chunker.hpp"

namespace tolvane::knowledge {
namespace {

// One readable line per chunk, so that a failure shows the whole list.
std::string describe(const DocChunk& chunk) {
    return std::to_string(chunk.chunk_index) + " @" + std::to_string(chunk.char_offset) + " [" +
           chunk.heading_context.value_or("<none>") + "] " + chunk.content;
}

std::vector<std::string> describe(const std::vector<DocChunk>& chunks) {
    std::vector<std::string> lines;
    for (const DocChunk& chunk : chunks) lines.push_back(describe(chunk));
    return lines;
}

// The index defaults to 0 for the merge table, whose inputs and expectations leave it alone. Tests
// of the complete chunkers pass it whenever more than one chunk is expected.
DocChunk chunk(std::string content, std::optional<std::string> trail, std::uint64_t offset,
               std::uint64_t index = 0) {
    return {.content = std::move(content),
            .heading_context = std::move(trail),
            .char_offset = offset,
            .chunk_index = index};
}

// Text with no sentence end in it: a run of one letter.
std::string filler(std::size_t length, char letter = 'x') {
    // Parentheses are needed: with braces the two arguments would be taken as a list of
    // characters.
    return std::string(length, letter);
}

// A sentence of exactly `length` bytes, its ". " included.
std::string sentence(std::size_t length, char letter = 'x') {
    // `length` must be at least 2, or the unsigned subtraction wraps round. sentence(1000) is 998
    // letters, a full stop and a space.
    return filler(length - 2, letter) + ". ";
}

TEST(ChunkEntryPoints, GiveNothingForBlankText) {
    // The last text consists of an ideographic space, a no-break space, a line feed and a line
    // separator, so blankness has to be judged by Unicode white space and not by ASCII alone.
    for (const std::string_view text : {"", "   ", "\n\n \n", "\t\r\n", "\u3000\u00A0\n\u2028"}) {
        EXPECT_TRUE(chunk_markdown(text).empty()) << '"' << text << '"';
        EXPECT_TRUE(chunk_fountain(text).empty()) << '"' << text << '"';
    }
}

TEST(ChunkMarkdown, KeepsTextWithoutHeadingsAsOneTrimmedChunk) {
    // The offset stays 0 although the first letter is the fourth byte: it marks where the section
    // starts, not where its trimmed content does. Blank lines inside the text survive.
    EXPECT_EQ(describe(chunk_markdown("\n  Some text.\n\nMore text.  \n\n")),
              (std::vector<std::string>{"0 @0 [<none>] Some text.\n\nMore text."}));
}

struct HeadingLineCase {
    std::string_view name;
    std::string_view line;
    // For a single heading the trail is just its title. An empty optional is a real expectation
    // here, namely that the line opened no heading.
    std::optional<std::string> trail;  // none: the line is body text

    friend void PrintTo(const HeadingLineCase& c, std::ostream* out) { *out << c.name; }
};

class MarkdownHeadingLine : public ::testing::TestWithParam<HeadingLineCase> {};

TEST_P(MarkdownHeadingLine, OpensAHeadingOnlyWhenItIsOne) {
    // Heading and body together stay far below 200 bytes, but a lone chunk has no neighbour to be
    // folded into, so each row yields exactly one chunk.
    const std::string text = std::string(GetParam().line) + "\nBody text.";
    const std::vector<DocChunk> chunks = chunk_markdown(text);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].heading_context, GetParam().trail);
    // The heading line remains part of the content, signs included; only white space at the outer
    // ends goes. This holds equally for rows whose line is body text.
    EXPECT_EQ(chunks[0].content, std::string(trim_unicode_space(text)));
}

// The rows pin the rule from both sides: one to four signs followed by a space open a heading,
// while a fifth sign, a tab or a letter after the signs, or no text at all leaves body text. White
// space before the signs is allowed, Unicode spaces included.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkdownHeadingLine,
    ::testing::Values(
        HeadingLineCase{"level_one", "# Title", "Title"},
        HeadingLineCase{"level_four", "#### Four", "Four"},
        HeadingLineCase{"five_signs", "##### Five", std::nullopt},
        HeadingLineCase{"sign_then_letter", "#Tag", std::nullopt},
        HeadingLineCase{"sign_then_tab", "#\tTab", std::nullopt},
        HeadingLineCase{"signs_alone", "##", std::nullopt},
        HeadingLineCase{"title_trimmed", "##   Spaced out  ", "Spaced out"},
        // Indented headings keep their signs: they are only stripped from the first character.
        HeadingLineCase{"indented", "  ## Notes", "## Notes"},
        HeadingLineCase{"indented_by_a_tab", "\t# Tabbed", "# Tabbed"},
        HeadingLineCase{"indented_by_unicode_space", "\u3000### Wide", "### Wide"},
        HeadingLineCase{"indented_five_signs", "  ##### Five", std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChunkMarkdown, NestsHeadingsByLevel) {
    // At 250 bytes a section is above the 200 below which chunks are folded together, and far
    // below the 1500 at which they are split, so each heading gives exactly one chunk.
    const std::string body = filler(250);
    // C4 skips level three and hangs directly under C. The later C3 is of a higher rank than C4
    // and therefore replaces it, and D, being of level one, clears the whole trail.
    const std::string text = "# A\n" + body + "\n## B\n" + body + "\n## C\n" + body +
                             "\n#### C4\n" + body + "\n### C3\n" + body + "\n# D\n" + body;
    // A body and its line feed, 251 bytes. The constants in the expectations add up the heading
    // lines passed so far: B starts at 4 + 251 = 255, and C at 9 + 502 = 511, since "# A" and "##
    // B" take 4 and 5 bytes with their line feeds.
    const std::size_t line = body.size() + 1;
    EXPECT_EQ(describe(chunk_markdown(text)),
              (std::vector<std::string>{
                  describe(chunk("# A\n" + body, "A", 0, 0)),
                  describe(chunk("## B\n" + body, "A > B", 4 + line, 1)),
                  describe(chunk("## C\n" + body, "A > C", 9 + 2 * line, 2)),
                  describe(chunk("#### C4\n" + body, "A > C > C4", 14 + 3 * line, 3)),
                  describe(chunk("### C3\n" + body, "A > C > C3", 22 + 4 * line, 4)),
                  describe(chunk("# D\n" + body, "D", 29 + 5 * line, 5)),
              }));
}

TEST(ChunkMarkdown, OffsetsPointAtTheHeadingLineAndCountCarriageReturnsAsNothing) {
    const std::string body = filler(250);
    const std::string lf = "  \n" + body + "\n# A\n" + body + "\n## B\n\n" + body + "\n";
    const std::string crlf =
        "  \r\n" + body + "\r\n# A\r\n" + body + "\r\n## B\r\n\r\n" + body + "\r\n";
    // Both inputs are held against offsets taken from the line feed text. Heading A is at 3 + 250
    // + 1 = 254 there; in the other text it is at byte 256, after two carriage returns, and 254
    // must still be reported. The contents are expected with bare line feeds too.
    const std::vector<std::string> expected{
        describe(chunk(body, std::nullopt, 0, 0)),
        describe(chunk("# A\n" + body, "A", lf.find("# A"), 1)),
        describe(chunk("## B\n\n" + body, "A > B", lf.find("## B"), 2)),
    };
    EXPECT_EQ(describe(chunk_markdown(lf)), expected);
    EXPECT_EQ(describe(chunk_markdown(crlf)), expected);
}

TEST(ChunkMarkdown, SkipsASectionOfWhiteSpaceBeforeTheFirstHeading) {
    const std::string body = filler(250);
    // The blank section gives no chunk and takes no index, but its 4 bytes still count towards the
    // offset of the heading.
    EXPECT_EQ(describe(chunk_markdown(" \n\t\n# A\n" + body)),
              (std::vector<std::string>{describe(chunk("# A\n" + body, "A", 4))}));
}

TEST(ChunkMarkdown, FoldsAHeadingWithoutTextIntoItsSubheading) {
    const std::string body = filler(250);
    // "# Top" alone is a section of 5 bytes and so too small to stand. It absorbs the next one,
    // keeping its own offset 0 but taking the deeper trail; the blank line between the headings
    // comes from the joining and is not in the source.
    EXPECT_EQ(
        describe(chunk_markdown("# Top\n## Sub\n" + body)),
        (std::vector<std::string>{describe(chunk("# Top\n\n## Sub\n" + body, "Top > Sub", 0))}));
}

TEST(ChunkMarkdown, SplitsALongSectionAtSentenceEnds) {
    const std::string intro = filler(300, 'i');
    const std::string first = sentence(1000, 'a');
    const std::string second = filler(1000, 'b');
    // The intro's 300 bytes and a line feed put the heading at 301. Its section measures 7 + 1000
    // + 1000 = 2007 bytes and has to be split. The second piece starts at 301 + 7 + 1000 = 1308;
    // it lacks the heading line, but its trail still names the heading.
    const std::uint64_t heading = intro.size() + 1;
    EXPECT_EQ(describe(chunk_markdown(intro + "\n# Long\n" + first + second)),
              (std::vector<std::string>{
                  describe(chunk(intro, std::nullopt, 0, 0)),
                  describe(chunk("# Long\n" + filler(998, 'a') + ".", "Long", heading, 1)),
                  describe(chunk(second, "Long", heading + 7 + first.size(), 2)),
              }));
}

// The limit applies to the section as written, trailing blank lines included.
TEST(ChunkMarkdown, SplitsASectionThatOnlyTrailingBlankLinesPushOverTheLimit) {
    // 1000 + 499 + 2 line feeds make 1501 bytes, one over the limit, though the trimmed text would
    // fit. With a single line feed, as in the last check, the section has exactly 1500 and stays
    // whole.
    const std::string first = sentence(1000);
    const std::string rest = filler(499, 'r');
    EXPECT_EQ(describe(chunk_markdown(first + rest + "\n\n")),
              (std::vector<std::string>{describe(chunk(filler(998) + ".", std::nullopt, 0, 0)),
                                        describe(chunk(rest, std::nullopt, 1000, 1))}));
    EXPECT_EQ(chunk_markdown(first + rest + "\n").size(), 1u);
}

TEST(ChunkMarkdown, KeepsALongSectionWithoutSentenceEndsWhole) {
    std::string text;
    // 999 words of 5 bytes and the final "3.141" give 5000 bytes. The only full stop has a digit
    // after it and ends no sentence, so there is no place to cut, and the limit gives way.
    for (int word = 0; word < 999; ++word) text += "abcd ";
    text += "3.141";
    ASSERT_EQ(text.size(), 5000u);
    const std::vector<DocChunk> chunks = chunk_markdown(text);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].content, text);
}

struct SplitCase {
    std::string_view name;
    std::string text;
    // Kept as numbers, so a row states where the cuts fall without repeating a thousand letters;
    // the test body takes the expected text from `text` itself. Contiguous ranges up to its end
    // show that nothing is lost or trimmed.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;  // offset and length of each

    friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class SplitLongText : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLongText, CutsAtSentenceEndsIntoPiecesThatCoverTheText) {
    const std::string& text = GetParam().text;
    std::vector<TextPiece> expected;
    for (const auto& [offset, length] : GetParam().pieces)
        expected.push_back({.offset = offset, .text = text.substr(offset, length)});
    // Calls the splitter directly, before the trimming that the chunkers apply, so the white space
    // at the end of a piece is still visible here.
    const std::vector<TextPiece> pieces = split_long_text(text);
    ASSERT_EQ(pieces.size(), expected.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].offset, expected[i].offset) << "piece " << i;
        EXPECT_EQ(pieces[i].text.size(), expected[i].text.size()) << "piece " << i;
        // Compared inside EXPECT_TRUE, so that a failure reports the piece number and does not
        // print two texts of a thousand bytes or more.
        EXPECT_TRUE(pieces[i].text == expected[i].text) << "piece " << i;
    }
}

// Sentences are packed while the piece stays within 1500 bytes: 1000 + 400 fit, 200 more would
// make 1600, so the cut falls at 1400. A sentence ends at a full stop, exclamation or question
// mark followed by a space or line break; the gap goes with it, as in 1000 + 5 = 1005. A tab
// neither starts a gap nor continues one. In "e.g. " only the second full stop counts, giving 996
// + 5 = 1001.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitLongText,
    ::testing::Values(
        SplitCase{"empty", "", {}},
        SplitCase{"packs_up_to_the_limit",
                  sentence(1000) + sentence(400) + filler(200),
                  {{0, 1400}, {1400, 200}}},
        SplitCase{"exactly_the_limit_fits",
                  sentence(1000) + sentence(500) + filler(1),
                  {{0, 1500}, {1500, 1}}},
        SplitCase{"a_long_sentence_is_never_cut",
                  sentence(100) + sentence(2000) + filler(100),
                  {{0, 100}, {100, 2000}, {2100, 100}}},
        SplitCase{"decimal_point", filler(999) + "3.14" + filler(999), {{0, 2002}}},
        SplitCase{"abbreviation_then_space",
                  filler(996) + "e.g. " + filler(1000),
                  {{0, 1001}, {1001, 1000}}},
        SplitCase{"the_whole_gap_stays_with_the_sentence",
                  filler(1000) + "!\r\n \n" + filler(1000),
                  {{0, 1005}, {1005, 1000}}},
        SplitCase{"question_mark_then_line_feed",
                  filler(1000) + "?\n" + filler(1000),
                  {{0, 1002}, {1002, 1000}}},
        SplitCase{"a_tab_is_no_gap", filler(1000) + ".\t" + filler(1000), {{0, 2002}}},
        SplitCase{
            "a_tab_ends_the_gap", filler(1000) + ". \t" + filler(1000), {{0, 1002}, {1002, 1001}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct MergeCase {
    std::string_view name;
    std::vector<DocChunk> chunks;
    std::vector<DocChunk> expected;

    friend void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }
};

class MergeSmallChunks : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeSmallChunks, FoldsShortChunksIntoANeighbour) {
    // All input chunks carry index 0 and the expected ones do too, so merging must not renumber;
    // that is left to a later step of the chunkers.
    EXPECT_EQ(describe(merge_small_chunks(GetParam().chunks)), describe(GetParam().expected));
}

// The lengths lie on chosen sides of the 200 byte threshold: the first is small and has to be
// folded, the other two can stand by themselves.
const std::string A150 = filler(150, 'a');
const std::string B1000 = filler(1000, 'b');
const std::string C600 = filler(600, 'c');

// A chunk under 200 bytes absorbs its successors until it is large enough: "one", a blank line and
// 199 letters make 204, so the third chunk stays apart. The absorbed trail replaces the earlier
// one unless it is missing. A small chunk left at the end joins the one before it instead, and
// then the earlier trail stays. In the last row A150 first takes in B1000 and its trail, then
// "tail" is appended and "T" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, MergeSmallChunks,
    ::testing::Values(
        MergeCase{"none", {}, {}},
        MergeCase{"a_single_short_chunk_stays", {chunk("tiny", "T", 7)}, {chunk("tiny", "T", 7)}},
        MergeCase{"the_absorbed_trail_wins",
                  {chunk(A150, "A", 0), chunk(B1000, "B", 160), chunk(C600, "C", 1200)},
                  {chunk(A150 + "\n\n" + B1000, "B", 0), chunk(C600, "C", 1200)}},
        MergeCase{"an_absorbed_chunk_without_trail_keeps_the_first",
                  {chunk(A150, "A", 0), chunk(B1000, std::nullopt, 160), chunk(C600, "C", 1200)},
                  {chunk(A150 + "\n\n" + B1000, "A", 0), chunk(C600, "C", 1200)}},
        MergeCase{"a_short_last_chunk_joins_the_one_before",
                  {chunk(filler(800), "A", 0), chunk(filler(100, 'y'), "B", 900)},
                  {chunk(filler(800) + "\n\n" + filler(100, 'y'), "A", 0)}},
        MergeCase{"a_grown_chunk_stops_absorbing",
                  {chunk("one", "1", 0), chunk(filler(199), "2", 5), chunk(C600, "3", 300)},
                  {chunk("one\n\n" + filler(199), "2", 0), chunk(C600, "3", 300)}},
        MergeCase{"keeps_absorbing_while_short",
                  {chunk("one", "1", 0), chunk("two", std::nullopt, 5), chunk(C600, "3", 9)},
                  {chunk("one\n\ntwo\n\n" + C600, "3", 0)}},
        MergeCase{"two_hundred_bytes_is_not_small",
                  {chunk(filler(200), "A", 0), chunk(C600, "B", 201)},
                  {chunk(filler(200), "A", 0), chunk(C600, "B", 201)}},
        MergeCase{"a_run_of_tiny_chunks_becomes_one",
                  {chunk("x", "1", 0), chunk("y", "2", 2), chunk("z", "3", 4)},
                  {chunk("x\n\ny\n\nz", "3", 0)}},
        MergeCase{"both_steps",
                  {chunk(A150, "A", 0), chunk(B1000, "B", 160), chunk("tail", "T", 1200)},
                  {chunk(A150 + "\n\n" + B1000 + "\n\ntail", "B", 0)}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChunkMarkdown, NumbersTheChunksLeftAfterMerging) {
    const std::string body = filler(250);
    const std::vector<DocChunk> chunks =
        chunk_markdown("# A\n" + body + "\n# B\n# C\n" + body + "\n# D\n" + body);
    ASSERT_EQ(chunks.size(), 3u);
    for (std::size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(chunks[i].chunk_index, i);
    EXPECT_EQ(chunks[1].heading_context, "C");
}

TEST(ChunkFountain, RendersEachElementAsALine) {
    // Without a scene or section heading everything stays in one chunk, so the whole rendering can
    // be read off. It differs from the source in a few places: "Lind" and "(quietly)" lose their
    // indentation, the blank line closing the title page disappears, and "MARY ^" is written as
    // "MARY^".
    const std::string_view script =
        "Title: The Visit\n"
        "Author: Ana\n"
        "  Lind\n"
        "\n"
        "= A synopsis line\n"
        "\n"
        "[[a note]]\n"
        "\n"
        "FADE IN:\n"
        "\n"
        "BOB (V.O.)\n"
        "  (quietly)\n"
        "Hello.\n"
        "\n"
        "MARY ^\n"
        "Hi.\n"
        "\n"
        "CUT TO:\n"
        "\n"
        "===\n";
    EXPECT_EQ(describe(chunk_fountain(script)),
              (std::vector<std::string>{"0 @0 [<none>] Title: The Visit\n"
                                        "Author: Ana\n"
                                        "Lind\n"
                                        "= A synopsis line\n"
                                        "\n"
                                        "[[a note]]\n"
                                        "\n"
                                        "FADE IN:\n"
                                        "\n"
                                        "BOB (V.O.)\n"
                                        "(quietly)\n"
                                        "Hello.\n"
                                        "\n"
                                        "MARY^\n"
                                        "Hi.\n"
                                        "\n"
                                        "CUT TO:\n"
                                        "\n"
                                        "==="}));
}

TEST(ChunkFountain, ScenesAndSectionsOpenHeadingsAtOffsetsOfTheRenderedText) {
    const std::string house = filler(250, 'h');
    const std::string garden = filler(250, 'g');
    const std::string chase = filler(250, 'c');
    // Covers the ranking of headings: the second scene replaces the first under Act One, and the
    // level three section replaces the scene instead of nesting below it. The scene number #12#
    // stays in the content but is left out of the trail.
    const std::string script = "Title: A\n  Story\n\n# Act One\n\nINT. HOUSE - DAY #12#\n\n" +
                               house + "\n\nEXT. GARDEN - NIGHT\n\n" + garden +
                               "\n\n### The Chase\n\n" + chase + "\n";
    // The title page renders without its value's indentation and its closing blank line.
    const std::string rendered = "Title: A\nStory\n# Act One\n\nINT. HOUSE - DAY #12#\n\n" + house +
                                 "\n\nEXT. GARDEN - NIGHT\n\n" + garden + "\n\n### The Chase\n\n" +
                                 chase + "\n";
    // The title page and "# Act One" are small and end up in the first scene's chunk, which
    // therefore starts at 0. Offsets are looked up in `rendered`, which is 3 bytes shorter than
    // the script before the scenes, so positions in the script would be 3 too high.
    EXPECT_EQ(
        describe(chunk_fountain(script)),
        (std::vector<std::string>{
            describe(chunk("Title: A\nStory\n\n# Act One\n\nINT. HOUSE - DAY #12#\n\n" + house,
                           "Act One > INT. HOUSE - DAY", 0, 0)),
            describe(chunk("EXT. GARDEN - NIGHT\n\n" + garden, "Act One > EXT. GARDEN - NIGHT",
                           rendered.find("EXT. GARDEN"), 1)),
            describe(chunk("### The Chase\n\n" + chase, "Act One > The Chase",
                           rendered.find("### The Chase"), 2)),
        }));
}

TEST(ChunkFountain, SplitsALongSceneAtSentenceEnds) {
    const std::string before = filler(250, 'o');
    const std::string first = filler(999, 'a') + ".";
    const std::string second = filler(1000, 'b');
    const std::string script = before + "\n\nINT. X\n\n" + first + "\n\n" + second + "\n";
    // The scene starts at 250 + 2 = 252. Its heading and blank line take 8 bytes, the first
    // paragraph 1000 and the gap 2, so the second piece is expected at 252 + 1010 = 1262. The
    // short sentence "INT. " is simply packed into the first piece, as 1010 bytes are within the
    // limit.
    const std::uint64_t scene = before.size() + 2;
    // "INT. " ends a sentence too; the first piece runs up to the gap after the first paragraph.
    EXPECT_EQ(describe(chunk_fountain(script)),
              (std::vector<std::string>{
                  describe(chunk(before, std::nullopt, 0, 0)),
                  describe(chunk("INT. X\n\n" + first, "INT. X", scene, 1)),
                  describe(chunk(second, "INT. X", scene + 8 + first.size() + 2, 2)),
              }));
}

// Markdown splits a section as written, a screenplay's sections are trimmed
// first: leading blank lines move markdown offsets only.
TEST(ChunkEntryPoints, SplitMarkdownBeforeTrimmingAndScreenplaysAfter) {
    const std::string first = filler(999, 'a') + ".";
    const std::string second = filler(1000, 'b');
    const std::string text = "\n\n" + first + "\n\n" + second + "\n";
    // The two leading line feeds belong to the first piece here, so the second starts at 2 + 1000
    // + 2 = 1004. The first is still reported at 0, although its trimmed content begins at byte 2.
    const std::vector<std::string> markdown{describe(chunk(first, std::nullopt, 0, 0)),
                                            describe(chunk(second, std::nullopt, 1004, 1))};
    // With the leading line feeds gone before the split, the second piece lies at 1000 + 2 = 1002.
    // The contents are the same as for markdown; only this offset tells the two orders apart.
    const std::vector<std::string> screenplay{describe(chunk(first, std::nullopt, 0, 0)),
                                              describe(chunk(second, std::nullopt, 1002, 1))};
    EXPECT_EQ(describe(chunk_markdown(text)), markdown);
    EXPECT_EQ(describe(chunk_fountain(text)), screenplay);
}

}  // namespace
}  // namespace tolvane::knowledge
