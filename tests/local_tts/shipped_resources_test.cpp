// The shipped lexicon and vocabulary must fit each other and espeak-ng: a
// phoneme without an id is silently dropped from the speech.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "local_tts/espeak_fallback.hpp"
#include "local_tts/lexicon.hpp"
#include "local_tts/phonemes.hpp"
#include "local_tts/unicode_text.hpp"
#include "local_tts/vocab.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;

// The path comes from a macro set by the build, so these tests read the real resource files and
// not copies made for the test.
const fs::path RESOURCES = TOLVANE_LOCAL_TTS_RESOURCES;

// The characters of `phonemes` that have no id, or "" when all have one.
std::string characters_without_id(const Vocab& vocab, std::string_view phonemes) {
    // Collecting the characters, rather than returning a bool, lets a failed comparison with ""
    // print exactly which symbols lack an id.
    std::string missing;
    for (std::size_t at = 0; at < phonemes.size();) {
        // The length is in bytes, so a multi-byte symbol is looked up whole: in "aə" the lookups
        // start at bytes 0 and 1, with lengths 1 and 2. Stepping byte by byte would look up halves
        // of "ə" and report them as missing.
        const std::size_t length = character_at(phonemes, at).length;
        if (!vocab.id_of(phonemes.substr(at, length))) missing += phonemes.substr(at, length);
        at += length;
    }
    return missing;
}

// Loads the vocabulary anew for each test. It sits in an optional because the fixture is
// constructed before SetUp has a vocabulary to put there.
class ShippedResources : public ::testing::Test {
protected:
    void SetUp() override {
        std::ostringstream out;
        auto vocab = load_vocab(RESOURCES / VOCAB_FILE_NAME, out);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may
        // dereference m_vocab without checking it.
        ASSERT_TRUE(vocab) << vocab.error();
        m_vocab.emplace(std::move(*vocab));
    }

    std::optional<Vocab> m_vocab;
};

TEST_F(ShippedResources, EveryLexiconEntryLoadsAndHasAnIdForEachCharacter) {
    std::ostringstream out;
    const auto lexicon = load_lexicon(RESOURCES / LEXICON_FILE_NAME, out);
    ASSERT_TRUE(lexicon) << lexicon.error();
    // Guards against a nearly empty lexicon, for which the loop below would pass with little or
    // nothing to check.
    EXPECT_GT(lexicon->gold_size(), 100u);

    // The file is parsed a second time, independently of load_lexicon, so that what the loader
    // kept can be compared with what the file says.
    const auto raw = nlohmann::json::parse(testing::read_file(RESOURCES / LEXICON_FILE_NAME));
    std::size_t entries = 0;
    for (const char* map : {"gold", "silver"}) {
        for (const auto& [word, entry] : raw.at(map).items()) {
            // An entry is either the phonemes themselves or an object whose "DEFAULT" member holds
            // them. An object without that member makes at() throw, which fails the test.
            const std::string phonemes = entry.is_string() ? entry.get<std::string>()
                                                           : entry.at("DEFAULT").get<std::string>();
            EXPECT_EQ(characters_without_id(*m_vocab, phonemes), "") << word;
            // lookup gives one answer for a word, so a word listed in both maps with different
            // phonemes fails here.
            EXPECT_EQ(lexicon->lookup(word), phonemes) << word;
            ++entries;
        }
    }
    // The loader's own counts must add up to the entries seen in the raw file, which reveals an
    // entry dropped or counted twice.
    EXPECT_EQ(entries, lexicon->gold_size() + lexicon->silver_size());
}

TEST_F(ShippedResources, EveryCharacterEspeakWritesForEnglishHasAnId) {
    std::ostringstream out;
    // espeak-ng has to be running before the first espeak_phonemes call, so a failed start ends
    // the test here.
    ASSERT_TRUE(start_espeak_once(TOLVANE_TEST_ESPEAK_DATA, out));
    // Words chosen to reach every English vowel, diphthong and consonant,
    // stress and length marks, plus a nasal loan and numerals.
    for (const char* word :
         {"trap",  "bath",    "palm",      "lot",    "cloth",    "thought",    "north",
          "force", "goose",   "foot",      "strut",  "nurse",    "letter",     "comma",
          "happy", "fleece",  "kit",       "dress",  "face",     "price",      "choice",
          "goat",  "mouth",   "near",      "square", "cure",     "thin",       "this",
          "ship",  "measure", "church",    "judge",  "sing",     "yes",        "wet",
          "hat",   "loch",    "bottle",    "button", "uh-oh",    "restaurant", "ensemble",
          "1999",  "Zarquon", "xylophone", "rhythm", "bourgeois"}) {
        const auto phonemes = espeak_phonemes(word);
        ASSERT_TRUE(phonemes) << word;
        // An empty result has no characters without an id and would pass the next check, so it is
        // refused first.
        EXPECT_NE(*phonemes, "") << word;
        EXPECT_EQ(characters_without_id(*m_vocab, *phonemes), "") << word << ": " << *phonemes;
    }
}

}  // namespace
}  // namespace tolvane::local_tts
