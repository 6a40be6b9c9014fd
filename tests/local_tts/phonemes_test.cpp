#include "local_tts/phonemes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "local_tts/espeak_fallback.hpp"
#include "local_tts/word_tokens.hpp"

namespace tolvane::local_tts {
namespace {

// Words the lexicon knows sound as it says; the rest go to the real espeak-ng.
class TextToPhonemes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ostringstream out;
        ASSERT_TRUE(start_espeak_once(TOLVANE_TEST_ESPEAK_DATA, out));
        ASSERT_TRUE(espeak_ready());
    }

    const Lexicon m_lexicon{
        {{"hello", "həlˈoʊ"}, {"world", "wˈɜːld"}, {"a", "ɐ"}, {"hush", ""}, {"\u2026", "\u2026"}},
        {{"world", "wˈɔːld"}, {"tolvane", "tˈɒlveɪn"}}};
};

TEST_F(TextToPhonemes, JoinsWordsWithOneSpaceAndKeepsSingleBytePunctuationOnTheWordBefore) {
    const struct {
        std::vector<std::string> tokens;
        const char* phonemes;
    } cases[] = {
        {{"Hello", ",", "world", "!"}, "həlˈoʊ, wˈɜːld!"},
        {{"Tolvane", "'", "s"}, "tˈɒlveɪn' ˈɛs"},
        // Lexicon words and espeak-ng words in one text.
        {{"hello", "Zarquon", "."}, "həlˈoʊ zˈɑːkwɒn."},
        {{"don't", "well-known"}, "dˈəʊnt wˈɛlnˈəʊn"},
        // A single ASCII letter or digit is a word, not punctuation.
        {{"a", "7"}, "ɐ sˈɛvən"},
        // An empty entry voices nothing and keeps espeak-ng out of it.
        {{"hush", "world"}, "wˈɜːld"},
        // A lone multi-byte mark is asked for like a word: espeak-ng has no sound for
        // the dash, the lexicon has one for the ellipsis.
        {{"hello", "\u2014", "world", "\u2026"}, "həlˈoʊ wˈɜːld \u2026"},
        // Punctuation first: the word after it still gets its space; the ends are trimmed.
        {{"(", "hello", ")"}, "( həlˈoʊ)"},
        {{"!"}, "!"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_phonemes(m_lexicon, c.tokens), c.phonemes) << c.phonemes;
    }
}

TEST_F(TextToPhonemes, VoicesATokenizedSentence) {
    EXPECT_EQ(text_to_phonemes(m_lexicon, tokenize_for_phonemes("Hello, brave world!")),
              "həlˈoʊ, bɹˈeɪv wˈɜːld!");
}

const Vocab VOCAB{{{"a", 1}, {"b", 2}, {"ə", 3}, {" ", 4}, {",", 5}, {"ˈ", 6}, {"ab", 99}}};

TEST(PhonemesToIds, FramesTheKnownCharactersWithPadsAndSkipsTheRest) {
    const struct {
        const char* phonemes;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"", {0, 0}},
        {"ab", {0, 1, 2, 0}},
        {"ˈəb, a", {0, 6, 3, 2, 5, 4, 1, 0}},
        // Unknown characters drop out; a key of two characters is never matched.
        {"aXbː!", {0, 1, 2, 0}},
        {"xyz", {0, 0}},
        // Bytes that are no UTF-8 match nothing and take no neighbour with them.
        {"a\xff\xfe"
         "b",
         {0, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(phonemes_to_ids(VOCAB, c.phonemes), c.ids) << c.phonemes;
    }
}

TEST(PhonemesToIds, KeepsTheFirst510IdsBetweenThePads) {
    for (const std::size_t length : {509, 510, 511, 600}) {
        // Distinct neighbours show which ids were kept: "a" x length, then one "b".
        std::string text(length, 'a');
        text += 'b';
        const auto ids = phonemes_to_ids(VOCAB, text);
        const std::size_t kept = std::min<std::size_t>(length + 1, MAX_PHONEME_IDS);
        ASSERT_EQ(ids.size(), kept + 2) << length;
        EXPECT_EQ(ids.front(), PAD_ID);
        EXPECT_EQ(ids.back(), PAD_ID);
        EXPECT_EQ(ids[kept], length + 1 <= MAX_PHONEME_IDS ? 2 : 1) << length;
    }
    // Skipped characters do not count toward the cap; multi-byte ones count once.
    std::string mixed;
    for (int i = 0; i < 600; ++i) mixed += "əX";
    const auto ids = phonemes_to_ids(VOCAB, mixed);
    EXPECT_EQ(ids.size(), 512u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 510);
}

}  // namespace
}  // namespace tolvane::local_tts
