/*
 * Finds colour words and item nouns in a text that a corpus of descriptions does not back up.
 * Words are compared both as written and in singular form, against fixed lists in static storage.
 * find_unanchored collects the corpus words into a set and then tests each word of the text, a
 * colour through its whole family and an item by its singular alone.
 */
#include "promptkit_compiler/anchoring.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "promptkit_compiler/words.hpp"

namespace tolvane::promptkit {
namespace {

using namespace std::string_view_literals;

// Lookups try the word and its singular form, so a singular entry also covers a plain plural in
// "s". "goggles" is listed as a plural and matches as written, since its singular form is
// "goggle".
constexpr std::array ITEMS = {
    "ribbon"sv,   "scarf"sv,   "cloak"sv,    "cape"sv,   "hood"sv,     "hat"sv,     "helmet"sv,
    "crown"sv,    "tiara"sv,   "circlet"sv,  "mask"sv,   "veil"sv,     "amulet"sv,  "pendant"sv,
    "necklace"sv, "locket"sv,  "brooch"sv,   "ring"sv,   "bracelet"sv, "earring"sv, "belt"sv,
    "sash"sv,     "glove"sv,   "gauntlet"sv, "apron"sv,  "shawl"sv,    "goggles"sv, "visor"sv,
    "sword"sv,    "dagger"sv,  "staff"sv,    "spear"sv,  "bow"sv,      "quiver"sv,  "shield"sv,
    "axe"sv,      "lantern"sv, "banner"sv,   "scythe"sv, "whip"sv,     "wand"sv,    "scroll"sv,
    "umbrella"sv, "parasol"sv};

constexpr std::array RED = {"red"sv,  "crimson"sv, "scarlet"sv, "vermilion"sv,
                            "ruby"sv, "maroon"sv,  "burgundy"sv};
constexpr std::array ORANGE = {"orange"sv, "amber"sv, "tangerine"sv};
constexpr std::array YELLOW = {"yellow"sv, "gold"sv,    "golden"sv,
                               "ochre"sv,  "mustard"sv, "saffron"sv};
constexpr std::array GREEN = {"green"sv,    "jade"sv, "emerald"sv,
                              "viridian"sv, "teal"sv, "chartreuse"sv};
constexpr std::array BLUE = {"blue"sv,     "navy"sv,     "azure"sv,     "cobalt"sv, "indigo"sv,
                             "sapphire"sv, "cerulean"sv, "turquoise"sv, "cyan"sv};
constexpr std::array PURPLE = {"purple"sv, "violet"sv,   "magenta"sv,
                               "lilac"sv,  "lavender"sv, "mauve"sv};
constexpr std::array PINK = {"pink"sv, "fuchsia"sv};
constexpr std::array BROWN = {"brown"sv, "bronze"sv,   "copper"sv, "umber"sv,
                              "sepia"sv, "chestnut"sv, "russet"sv, "tawny"sv};
constexpr std::array BLACK = {"black"sv, "ebony"sv, "obsidian"sv, "onyx"sv, "charcoal"sv};
constexpr std::array WHITE = {"white"sv, "ivory"sv, "alabaster"sv};
constexpr std::array GREY = {"grey"sv, "gray"sv, "silver"sv, "pewter"sv, "gunmetal"sv};
constexpr std::array BEIGE = {"beige"sv, "khaki"sv};

// Each entry views one of the arrays above, so a new family needs its array, a line here and a
// higher count; a thirteenth line with the count left at 12 does not compile.
constexpr std::array<ColourFamily, 12> FAMILIES = {{
    {"red", RED},
    {"orange", ORANGE},
    {"yellow", YELLOW},
    {"green", GREEN},
    {"blue", BLUE},
    {"purple", PURPLE},
    {"pink", PINK},
    {"brown", BROWN},
    {"black", BLACK},
    {"white", WHITE},
    {"grey", GREY},
    {"beige", BEIGE},
}};

bool in(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

// constinit guarantees that both spans are set before any dynamic initialisation, so static
// initialisers in other sources can read them.
constinit const std::span<const std::string_view> ITEM_NOUNS = ITEMS;
constinit const std::span<const ColourFamily> COLOUR_FAMILIES = FAMILIES;

std::string singular_form(std::string_view word) {
    // The rule looks at spelling only: "hats" gives "hat", but "canvas" gives "canva". Text and
    // corpus words get the same cut, so such forms still match each other.
    if (word.size() >= 4 && word.ends_with('s') && !word.ends_with("ss")) {
        word.remove_suffix(1);
    }
    return std::string(word);
}

// The pointer refers to the static table and stays valid for the whole run.
const ColourFamily* colour_family(std::string_view word, std::string_view singular) {
    for (const ColourFamily& family : FAMILIES) {
        if (in(family.words, word) || in(family.words, singular)) return &family;
    }
    return nullptr;
}

bool has_colour_word(std::string_view text) {
    for (const std::string& word : split_words(text)) {
        if (colour_family(word, singular_form(word)) != nullptr) return true;
    }
    return false;
}

std::vector<Finding> find_unanchored(std::string_view text, std::string_view corpus) {
    // The transparent comparator allows the lookup by string_view further down without building a
    // string.
    std::set<std::string, std::less<>> known;
    for (std::string& word : split_words(corpus)) {
        // The singular form has to be taken before the next line moves the word away.
        known.insert(singular_form(word));
        known.insert(std::move(word));
    }
    std::vector<Finding> findings;
    for (std::string& word : split_words(text)) {
        std::string singular = singular_form(word);
        // "ribbon" and "ribbons" share a singular form, so only the first is reported. Anchored
        // words are not remembered; a repeat is simply tested again with the same outcome.
        bool reported = std::any_of(findings.begin(), findings.end(),
                                    [&](const Finding& f) { return f.singular == singular; });
        if (reported) continue;
        if (const ColourFamily* family = colour_family(word, singular)) {
            // For the text "crimson cloak", the corpus "red cloaks" leaves no finding: "red" is in
            // the family of "crimson", and "cloaks" also put "cloak" into the set. The corpus
            // "blue cape" leaves two, "crimson" as a colour and "cloak" as an item.
            bool anchored = std::any_of(family->words.begin(), family->words.end(),
                                        [&](std::string_view w) { return known.contains(w); });
            if (!anchored) {
                findings.push_back({std::move(word), std::move(singular), FindingKind::Colour});
            }
        } else if (in(ITEM_NOUNS, word) || in(ITEM_NOUNS, singular)) {
            // Items have no families, so a "cape" in the corpus does not anchor a "cloak".
            if (!known.contains(singular)) {
                findings.push_back({std::move(word), std::move(singular), FindingKind::Item});
            }
        }
    }
    return findings;
}

}  // namespace tolvane::promptkit
