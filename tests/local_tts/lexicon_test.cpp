/*
 * Loads pronunciation files from a temporary folder and checks what can be looked up, what is
 * logged and how a bad file is refused. The lookup tests share one fixture file that mixes usable
 * and unusable entries, loaded anew for each test, while the load tests write small files of their
 * own. A usable entry is a string or an object with a string under "DEFAULT"; other shapes are
 * skipped without failing the load, but a wrong overall structure fails it.
 */
#include "local_tts/lexicon.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

// Every entry shape the file may hold, with the case and gold-before-silver
// rules in play.
constexpr std::string_view FIXTURE = R"({
  "comment": "other members are ignored",
  "gold": {
    "HELLO": "həlˈəʊ",
    "Read": {"DEFAULT": "ɹˈiːd", "PAST": "ɹˈɛd"},
    "lead": {"NOUN": "lˈɛd"},
    "wind": {"DEFAULT": 7},
    "number": 3,
    "nothing": null,
    "list": ["lˈɪst"],
    "ÉCOLE": "ekˈɒl",
    "hush": "",
    "tomato": "təmˈɑːtəʊ"
  },
  "silver": {
    "tomato": "təmˈeɪtəʊ",
    "zebra": "zˈɛbɹə"
  }
})";

class LexiconLookup : public ::testing::Test {
protected:
    // Loads through the real file path, so each lookup test also depends on parsing. A failed
    // assertion here stops the test before it touches the empty optional.
    void SetUp() override {
        testing::write_file(m_dir / "lexicon.json", FIXTURE);
        auto loaded = load_lexicon(m_dir / "lexicon.json", m_out);
        ASSERT_TRUE(loaded) << loaded.error();
        m_lexicon.emplace(std::move(*loaded));
    }

    testing::TempDir m_dir;
    // Keeps the log of the load for the test that reads the entry counts.
    std::ostringstream m_out;
    std::optional<Lexicon> m_lexicon;
};

TEST_F(LexiconLookup, FindsWordsInAnyCaseGoldBeforeSilverAndSkipsUnusableEntries) {
    const struct {
        const char* word;
        // No value means the word is not known, whereas an empty string means it is known and
        // silent. The two must not be merged.
        std::optional<std::string_view> phonemes;
    } cases[] = {
        {"hello", "həlˈəʊ"},
        {"HELLO", "həlˈəʊ"},
        {"HeLLo", "həlˈəʊ"},
        {"read", "ɹˈiːd"},
        {"READ", "ɹˈiːd"},
        {"école", "ekˈɒl"},
        {"École", "ekˈɒl"},
        {"tomato", "təmˈɑːtəʊ"},
        {"Zebra", "zˈɛbɹə"},
        // A known word that is not voiced.
        {"hush", ""},
        // No "DEFAULT", or one that is not a string; values that are no entry.
        {"lead", std::nullopt},
        {"wind", std::nullopt},
        {"number", std::nullopt},
        {"nothing", std::nullopt},
        {"list", std::nullopt},
        {"comment", std::nullopt},
        {"unknown", std::nullopt},
    };
    // "École" finds the key "ÉCOLE", so case is ignored beyond ASCII. "tomato" is in both maps and
    // must give the gold form.
    for (const auto& c : cases) {
        EXPECT_EQ(m_lexicon->lookup(c.word), c.phonemes) << c.word;
    }
}

TEST_F(LexiconLookup, CountsTheUsableEntriesOfEachMapInItsLogLine) {
    // Gold has ten keys, of which "lead", "wind", "number", "nothing" and "list" are unusable,
    // leaving 5. The silver "tomato" counts although gold hides it in lookups, giving 2.
    EXPECT_EQ(m_out.str(), "[local_tts] loaded lexicon: 5 gold + 2 silver entries\n");
}

// Both keys fold to "polish", so one entry remains and every spelling finds it. The lower-case key
// wins here, and loading twice checks that the choice does not vary.
TEST(LexiconLoad, WordsThatDifferOnlyInCaseKeepOneEntryOnEveryLoad) {
    testing::TempDir dir;
    testing::write_file(dir / "lexicon.json",
                        R"({"gold": {"Polish": "pˈəʊlɪʃ", "polish": "pˈɒlɪʃ"}, "silver": {}})");
    std::ostringstream out;
    for (int load = 0; load < 2; ++load) {
        const auto lexicon = load_lexicon(dir / "lexicon.json", out);
        ASSERT_TRUE(lexicon) << lexicon.error();
        EXPECT_EQ(lexicon->gold_size(), 1u);
        EXPECT_EQ(lexicon->lookup("POLISH"), "pˈɒlɪʃ");
    }
}

// The columns count bytes, not characters. In the trailing comma case the vowel takes two bytes,
// which puts the closing brace at column 21 instead of 20. That text also lacks its last brace,
// but the comma is met first.
TEST(LexiconLoad, FailsWithTheFileSystemsOrTheParsersMessageAndLogsNothing) {
    const struct {
        const char* contents;  // nullptr: no file
        const char* error;
    } cases[] = {
        {nullptr, "No such file or directory (os error 2)"},
        {R"({"gold": {}})", "missing field `silver` at line 1 column 12"},
        {R"({"silver": {}})", "missing field `gold` at line 1 column 14"},
        {R"({"gold": {}, "silver": {}, "gold": {}})", "duplicate field `gold` at line 1 column 33"},
        {R"({"gold": [], "silver": {}})",
         "invalid type: sequence, expected a map at line 1 column 9"},
        {R"({"gold": {"a": "ɐ",})", "trailing comma at line 1 column 21"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{\"gold\": {\"caf\xe9\": \"\"}, \"silver\": {}}", "stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        // A null pointer leaves the folder empty, which gives the missing file case. An empty
        // string writes a file of zero bytes, which fails in the parser instead.
        if (c.contents != nullptr) testing::write_file(dir / "lexicon.json", c.contents);
        std::ostringstream out;
        const auto lexicon = load_lexicon(dir / "lexicon.json", out);
        ASSERT_FALSE(lexicon) << (c.contents ? c.contents : "(no file)");
        EXPECT_EQ(lexicon.error(), c.error) << (c.contents ? c.contents : "(no file)");
        // The log line belongs to a successful load, so a failure is reported through the result
        // alone.
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace tolvane::local_tts
