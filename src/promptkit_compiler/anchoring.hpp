#pragma once
// The word-level checks a shot's text gets before it is compiled. A
// wearable or held object, or a colour, named in a beat or a pose must be
// carried by some cast member's description: a named feature that nothing
// on the cast carries materialises on whoever is visible. The checks only
// report; they never change a prompt.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::promptkit {

// The wearable and held objects the check looks for, in order.
extern const std::span<const std::string_view> ITEM_NOUNS;

// A family of colour words; a family stands for all of its words, so
// "crimson" in a beat is anchored by "red" in a garment. No two families
// share a word.
struct ColourFamily {
    std::string_view name;
    std::span<const std::string_view> words;
};

// red, orange, yellow, green, blue, purple, pink, brown, black, white, grey, beige.
extern const std::span<const ColourFamily> COLOUR_FAMILIES;

enum class FindingKind : unsigned char { Colour, Item };

// One unanchored word of an examined text.
struct Finding {
    // As found in the lower-cased text.
    std::string word;
    std::string singular;
    FindingKind kind = FindingKind::Item;

    friend bool operator==(const Finding&, const Finding&) = default;
};

// The word without a final "s" when it is at least 4 bytes long and does not
// end in "ss" ("ribbons" gives "ribbon", "dress" and "bus" stay).
std::string singular_form(std::string_view word);

// The family holding the word or its singular form, or nullptr.
const ColourFamily* colour_family(std::string_view word, std::string_view singular);

// Some word of the text, or its singular form, is a colour word.
bool has_colour_word(std::string_view text);

// The colour words and item nouns of `text` that `corpus` does not carry, in
// the order found, one per singular form. A colour is anchored by any word
// of its family in the corpus, an item only by its own singular form.
std::vector<Finding> find_unanchored(std::string_view text, std::string_view corpus);

}  // namespace tolvane::promptkit
