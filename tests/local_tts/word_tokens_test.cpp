#include "local_tts/word_tokens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvane::local_tts {
namespace {

struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
};

TEST(WordTokens, SplitsWordsFromSinglePunctuationAtWhiteSpace) {
    const TokenCase cases[] = {
        TokenCase{"Don't stop\u2014now!", {"Don't", "stop", "\u2014", "now", "!"}},
        TokenCase{"a well-known fact, don't you think?",
                  {"a", "well-known", "fact", ",", "don't", "you", "think", "?"}},
        TokenCase{"", {}},
        TokenCase{" \t\n ", {}},
        // Every run of punctuation is one token a character.
        TokenCase{"Wait...\"yes\"", {"Wait", ".", ".", ".", "\"", "yes", "\""}},
        TokenCase{"(1999)", {"(", "1999", ")"}},
        // Letters and numbers of any script; superscripts and vulgar fractions are numeric.
        TokenCase{"Привет, мир 東京 x² ½", {"Привет", ",", "мир", "東京", "x²", "½"}},
        TokenCase{"caf\u00e9 na\u00efve", {"caf\u00e9", "na\u00efve"}},
        // White_Space beyond ASCII ends a word; U+200B (no White_Space) is punctuation.
        TokenCase{"one\u00a0two\u3000three\u2028four", {"one", "two", "three", "four"}},
        TokenCase{"one\u200btwo", {"one", "\u200b", "two"}},
        TokenCase{"--'", {"--'"}},
        TokenCase{"$5 & 6%", {"$", "5", "&", "6", "%"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokenize_for_phonemes(c.text), c.tokens) << c.text;
    }
}

}  // namespace
}  // namespace tolvane::local_tts
