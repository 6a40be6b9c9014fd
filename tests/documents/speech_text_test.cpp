/*
 * Runs raw document text through prepare_speech_text and compares the result exactly, spaces and
 * line feeds included, with the text to be spoken. One parameterised test body serves three
 * tables: skip blocks, mentions and blank lines. A separate test takes the same kind of input
 * through get_tts_content and unwraps its result.
 */
#include "documents/speech_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::documents {
namespace {

// The name becomes the end of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its table.
struct SpeechCase {
    std::string name;
    std::string content;
    std::string spoken;
};

class SpeechText : public ::testing::TestWithParam<SpeechCase> {};

TEST_P(SpeechText, CleansTheTextForSpeaking) {
    EXPECT_EQ(prepare_speech_text(GetParam().content), GetParam().spoken);
}

// A block goes only as a pair: an opening marker, then the first closing marker after it. Whatever
// surrounds the pair stays, so "One. " and " Two." meet with two spaces between them. A marker
// without its partner, or in lower case, is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    SkipBlocks, SpeechText,
    ::testing::Values(
        SpeechCase{"empty", "", ""}, SpeechCase{"only_white_space", " \n\t\u00a0\u3000 ", ""},
        SpeechCase{"block_between_sentences_keeps_its_neighbouring_spaces",
                   "One. <!-- TTS:SKIP -->my notes<!-- /TTS:SKIP --> Two.", "One.  Two."},
        SpeechCase{"markers_without_spaces", "<!--TTS:SKIP-->a<!--/TTS:SKIP-->b", "b"},
        SpeechCase{"markers_with_spaces_and_line_breaks",
                   "<!--  \n TTS:SKIP \n -->a\nb<!--\t/TTS:SKIP   -->c", "c"},
        SpeechCase{"unicode_spaces_inside_markers",
                   "<!--\u00a0TTS:SKIP\u2003-->a<!--\u0085/TTS:SKIP -->b", "b"},
        SpeechCase{"lower_case_markers_stay", "<!-- tts:skip -->a<!-- /tts:skip -->",
                   "<!-- tts:skip -->a<!-- /tts:skip -->"},
        SpeechCase{"two_blocks_around_a_paragraph",
                   "A<!-- TTS:SKIP -->x<!-- /TTS:SKIP -->\n\nMiddle\n\n<!-- TTS:SKIP -->y\n<!-- "
                   "/TTS:SKIP -->B",
                   "A\n\nMiddle\n\nB"},
        SpeechCase{"block_ends_at_the_first_closing_marker",
                   "<!-- TTS:SKIP -->a<!-- /TTS:SKIP -->keep<!-- /TTS:SKIP -->",
                   "keep<!-- /TTS:SKIP -->"},
        SpeechCase{"opening_marker_alone_stays", "Keep <!-- TTS:SKIP --> this",
                   "Keep <!-- TTS:SKIP --> this"},
        SpeechCase{"closing_marker_alone_stays", "a <!-- /TTS:SKIP --> b",
                   "a <!-- /TTS:SKIP --> b"},
        SpeechCase{"mention_inside_a_block_goes_with_it",
                   "A <!-- TTS:SKIP -->@secret<!-- /TTS:SKIP -->B", "A B"}),
    [](const auto& param_info) { return param_info.param.name; });

// The @ goes, then everything up to the last slash, then everything from the first dot:
// "@notes/ideas.md" becomes "ideas.md", then "ideas". A dot that ends the sentence stays. The name
// left over can be empty, as with "@folder/", and the spaces on both sides then remain. The
// character before the @ does not matter, so a mail address is shortened too.
INSTANTIATE_TEST_SUITE_P(
    Mentions, SpeechText,
    ::testing::Values(SpeechCase{"handle", "Drink @potion now", "Drink potion now"},
                      SpeechCase{"path_loses_folder_and_extension", "Read @notes/ideas.md",
                                 "Read ideas"},
                      SpeechCase{"hyphens_stay", "Into @dark-forest", "Into dark-forest"},
                      SpeechCase{"first_dot_ends_the_word", "@a.b.c", "a"},
                      SpeechCase{"full_stop_stays", "See @potion.", "See potion."},
                      SpeechCase{"mail_address_runs_together", "anna@example.org", "annaexample"},
                      SpeechCase{"trailing_slash_leaves_nothing", "go @folder/ now", "go  now"},
                      SpeechCase{"hidden_file_leaves_nothing", "x @dir/.hidden y", "x  y"},
                      SpeechCase{"lone_at_stays", "a @ b", "a @ b"}),
    [](const auto& param_info) { return param_info.param.name; });

// Only unbroken runs of line feeds shrink, to two at most. Blocks have to be removed before the
// runs are counted: taking out the block between "a\n\n" and "\n\nb" leaves four line feeds, which
// become two. Line feeds at either end of the text go altogether.
INSTANTIATE_TEST_SUITE_P(
    BlankLines, SpeechText,
    ::testing::Values(SpeechCase{"five_line_feeds_become_two", "a\n\n\n\n\nb", "a\n\nb"},
                      SpeechCase{"two_stay_two", "a\n\nb", "a\n\nb"},
                      SpeechCase{"carriage_returns_break_the_run", "a\r\n\r\n\r\nb",
                                 "a\r\n\r\n\r\nb"},
                      SpeechCase{"a_space_breaks_the_run", "a\n\n \nb", "a\n\n \nb"},
                      SpeechCase{"removed_block_between_blank_lines",
                                 "a\n\n<!-- TTS:SKIP -->x<!-- /TTS:SKIP -->\n\nb", "a\n\nb"},
                      SpeechCase{"removed_block_at_the_start_leaves_no_lines",
                                 "<!-- TTS:SKIP -->x<!-- /TTS:SKIP -->\n\n\nText\n\n\n", "Text"}),
    [](const auto& param_info) { return param_info.param.name; });

// The outer spaces are trimmed as well as the mention being shortened, so only the bare word is
// left.
TEST(SpeechTextCommand, NeverFails) {
    auto spoken = get_tts_content("  @notes/ideas.md  ");
    ASSERT_TRUE(spoken);
    EXPECT_EQ(*spoken, "ideas");
}

}  // namespace
}  // namespace tolvane::documents
