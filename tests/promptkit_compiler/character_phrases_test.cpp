// The descriptions of a character per subject scale, the cast's corpus, and
// the anchoring of the colours and items a shot's text names.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "promptkit_compiler/anchoring.hpp"
#include "promptkit_compiler/character_phrases.hpp"

namespace tolvane::promptkit {
namespace {

// Sets each field that identity_phrase prints, so its expected text shows the order of the pieces:
// name, age markers, build, hair, garments, then the prop after "holding".
Character rowan() {
    Character c;
    c.id = "c1";
    c.name = "Elder Rowan";
    c.age_markers = "gaunt and deeply lined";
    c.build = "lean, long-limbed";
    c.hair = "long silver hair and a long braided silver beard";
    c.garments = {"a deep indigo robe with gold trim"};
    c.held_prop = "a wooden staff wrapped in green vines";
    // The values go by position: garment colour, accent, prop, silhouette. The silhouette is left
    // unset so that distance_phrase has a missing channel to skip.
    c.distance_signature = DistanceSignature{"a speck of indigo", "a dot of red",
                                             "a thread of a staff beside it", std::nullopt};
    return c;
}

// The counterpart to rowan(): no age markers, prop or signature, and two garments so that the "
// and " between them shows up in the expected texts.
Character ana() {
    Character c;
    c.id = "c2";
    c.name = "Ana";
    // An empty string is not the same as leaving the field unset. It gives identity_phrase an
    // empty piece, "Ana, , short black hair", while the unset age markers leave no trace.
    // medium_phrase does not print the build, so its text has no gap.
    c.build = "";
    c.hair = "short black hair";
    c.garments = {"a grey coat", "red boots"};
    return c;
}

// Hair and garments stay at their defaults, and the expected identity is "Kit" with no trailing
// comma, so empty values there add no piece.
Character named_only() {
    Character c;
    c.name = "Kit";
    return c;
}

struct PhraseCase {
    std::string name;
    // Held as a callable so that the phrase is built inside the test body, where a failure belongs
    // to a named case.
    std::function<std::string()> phrase;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PhraseCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const PhraseCase& c, std::ostream* out) {
    *out << c.name;
}

class Phrase : public testing::TestWithParam<PhraseCase> {};

TEST_P(Phrase, DescribesWhatTheScaleHolds) {
    EXPECT_EQ(GetParam().phrase(), GetParam().expected);
}

// The closing lambda turns each row's name into the test's name, so names must be unique within
// the suite and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Characters, Phrase,
    testing::Values(
        PhraseCase{"IdentityOfEveryField", [] { return identity_phrase(rowan()); },
                   "Elder Rowan, gaunt and deeply lined, lean, long-limbed, long silver hair and a "
                   "long braided silver beard, a deep indigo robe with gold trim, holding a wooden "
                   "staff wrapped in green vines"},
        // A present but empty build keeps its piece.
        PhraseCase{"IdentityWithEmptyBuild", [] { return identity_phrase(ana()); },
                   "Ana, , short black hair, a grey coat and red boots"},
        PhraseCase{"IdentityOfANameAlone", [] { return identity_phrase(named_only()); }, "Kit"},
        PhraseCase{"Medium", [] { return medium_phrase(ana()); },
                   "Ana, short black hair, a grey coat and red boots"},
        PhraseCase{"Viewer", [] { return viewer_phrase(rowan()); },
                   "Elder Rowan, a deep indigo robe with gold trim"},
        PhraseCase{"DistanceWithoutSilhouette",
                   [] { return distance_phrase(*rowan().distance_signature); },
                   "a speck of indigo with a dot of red with a thread of a staff beside it"},
        PhraseCase{"DistanceInChannelOrder",
                   [] {
                       // The output order differs from the argument order: the fourth value, the
                       // silhouette, is printed second, right after the garment colour.
                       return distance_phrase({"indigo", "red", "a staff", "tall"});
                   },
                   "indigo with tall with red with a staff"},
        PhraseCase{"DistanceOfEmptyChannels",
                   [] {
                       // These channels are present but empty, and no " with " may be left behind,
                       // unlike the empty build, which keeps its comma.
                       return distance_phrase({"", "", "", ""});
                   },
                   ""},
        PhraseCase{"SpeckIsEmpty", [] { return subject_phrase(rowan(), Scale::Speck); }, ""},
        PhraseCase{"DistantIsTheSignature", [] { return subject_phrase(rowan(), Scale::Distant); },
                   "a speck of indigo with a dot of red with a thread of a staff beside it"},
        PhraseCase{"DistantWithoutASignature", [] { return subject_phrase(ana(), Scale::Distant); },
                   ""},
        PhraseCase{"MediumScale", [] { return subject_phrase(ana(), Scale::Medium); },
                   "Ana, short black hair, a grey coat and red boots"},
        PhraseCase{"DominantIsTheIdentity",
                   [] { return subject_phrase(named_only(), Scale::Dominant); }, "Kit"},
        // Unknown members contribute nothing; the space stays before an empty signature.
        PhraseCase{"CastCorpus",
                   [] {
                       // A known member gives its identity, a space and its distance signature,
                       // and members are joined by a newline. Ana has no signature, so her line
                       // ends in the bare space.
                       CharactersById characters{{"c1", rowan()}, {"c2", ana()}};
                       // The cast lists c2 before c1, so the expected text follows cast order and
                       // not id order. "gone" has no entry in the map and leaves no blank line,
                       // and the pose "kneels" does not reach the corpus.
                       std::vector<CastMember> cast{{"c2", Placement::Left, std::nullopt},
                                                    {"gone", Placement::Right, std::nullopt},
                                                    {"c1", Placement::Right, "kneels"}};
                       return cast_corpus(cast, characters);
                   },
                   "Ana, , short black hair, a grey coat and red boots \n" +
                       identity_phrase(rowan()) +
                       " a speck of indigo with a dot of red with a thread of a staff beside it"}),
    [](const testing::TestParamInfo<PhraseCase>& param) { return param.param.name; });

TEST(Vocabulary, HasEveryItemNounAndNoSharedColourWord) {
    // The size and both ends are pinned together, so adding, dropping or moving an end noun has to
    // be matched here.
    EXPECT_EQ(ITEM_NOUNS.size(), 44u);
    EXPECT_EQ(ITEM_NOUNS.front(), "ribbon");
    EXPECT_EQ(ITEM_NOUNS.back(), "parasol");
    ASSERT_EQ(COLOUR_FAMILIES.size(), 12u);
    // Collects words across all families, so a repeat inside one family fails as well as a word
    // shared by two. A shared word would leave its family ambiguous when colours are anchored by
    // family.
    std::vector<std::string_view> seen;
    for (const ColourFamily& family : COLOUR_FAMILIES) {
        EXPECT_EQ(family.words.front(), family.name);
        for (std::string_view word : family.words) {
            // Counted before the word is added, or each word would find itself.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), word), 0) << word;
            seen.push_back(word);
        }
    }
}

struct SingularCase {
    std::string word;
    std::string singular;
};

class Singular : public testing::TestWithParam<SingularCase> {};

TEST_P(Singular, DropsOnlyAPluralS) {
    EXPECT_EQ(singular_form(GetParam().word), GetParam().singular);
}

// One trailing s is dropped, so "goggles" gives "goggle". "dress", "bus" and the lone "s" must
// come back unchanged, while the four-letter "hats" is shortened.
INSTANTIATE_TEST_SUITE_P(Words, Singular,
                         testing::Values(SingularCase{"ribbons", "ribbon"},
                                         SingularCase{"goggles", "goggle"},
                                         SingularCase{"dress", "dress"}, SingularCase{"bus", "bus"},
                                         SingularCase{"hats", "hat"}, SingularCase{"s", "s"}));

struct ColourCase {
    std::string text;
    bool has_colour;
};

class ColourWord : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourWord, IsFoundByWordOrSingular) {
    EXPECT_EQ(has_colour_word(GetParam().text), GetParam().has_colour);
}

// Case is ignored, "greys" matches through its singular, and "reddish" shows that a colour at the
// start of a longer word does not count.
INSTANTIATE_TEST_SUITE_P(Texts, ColourWord,
                         testing::Values(ColourCase{"a long coat", false},
                                         ColourCase{"a long Indigo coat", true},
                                         ColourCase{"greys", true}, ColourCase{"reddish", false},
                                         ColourCase{"", false}));

struct AnchorCase {
    std::string name;
    std::string text;
    std::string corpus;
    // Compared in order, so findings must come as the text names them. Each holds the lower-cased
    // word, its singular and its kind: "swords" gives {"swords", "sword", Item}, and "Crimson" is
    // reported as "crimson".
    std::vector<Finding> findings;
};

void PrintTo(const AnchorCase& c, std::ostream* out) {
    *out << c.name;
}

class Unanchored : public testing::TestWithParam<AnchorCase> {};

TEST_P(Unanchored, ReportsWhatTheCastDoesNotCarry) {
    EXPECT_EQ(find_unanchored(GetParam().text, GetParam().corpus), GetParam().findings);
}

// In ColourAndItemInOrder crimson occurs twice but is reported once, sash follows it, and hat is
// dropped because the corpus has it. Plurals match across the two texts, so "hats" in the corpus
// anchors "hat", yet "scarves" does not anchor "scarf".
INSTANTIATE_TEST_SUITE_P(
    Texts, Unanchored,
    testing::Values(
        // Scarlet is anchored by red, its family.
        AnchorCase{"ColourByFamily",
                   "she grips the swords and a scarlet rope",
                   "Rowan, a red robe",
                   {{"swords", "sword", FindingKind::Item}}},
        // One finding per singular form.
        AnchorCase{
            "OncePerSingular", "a cloak, two cloaks", "", {{"cloak", "cloak", FindingKind::Item}}},
        AnchorCase{"ItemByCorpusPlural", "a hat", "Rowan wears hats", {}},
        AnchorCase{
            "ColourAndItemInOrder",
            "the Crimson sash and the crimson hat",
            "a hat",
            {{"crimson", "crimson", FindingKind::Colour}, {"sash", "sash", FindingKind::Item}}},
        // An item is anchored only by itself, never by a neighbouring word.
        AnchorCase{"ItemNotBySimilarWord",
                   "her scarf",
                   "a scarves seller",
                   {{"scarf", "scarf", FindingKind::Item}}},
        AnchorCase{"OtherWordsIgnored", "a strange glowing orb", "", {}}),
    [](const testing::TestParamInfo<AnchorCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::promptkit
