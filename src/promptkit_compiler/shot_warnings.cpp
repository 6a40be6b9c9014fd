/*
 * Turns a condition the caller has already found into one worded diagnostic; nothing here checks
 * that the condition holds. Each public function sets the names it is given into a fixed message,
 * adds a remedy and hands both to one helper, which stamps the severity. The functions share no
 * state, and the views they take are copied into strings, so those need to live only through the
 * call.
 */
#include "promptkit_compiler/shot_warnings.hpp"

#include <string>

namespace tolvane::promptkit {
namespace {

// The single place where the severity is set, so no builder below can return a diagnostic of
// another level. `matched` is the piece of input the message is about: a name, a word, a garment
// text or a label.
Diagnostic warning(Rule rule, std::string_view field, std::string_view matched, std::string message,
                   std::string suggestion) {
    // The list is positional and four of its entries are strings, so swapping two of them would
    // still compile and put the text under the wrong heading.
    return {rule,
            std::string(field),
            std::string(matched),
            std::move(message),
            std::move(suggestion),
            Severity::Warn};
}

// Makes the copy that lets a view take part in a `+` chain with literals and strings.
std::string text(std::string_view view) {
    return std::string(view);
}

}  // namespace

// For "Mara" with the label "Third person (behind subject)" the message opens "Mara has no
// reference sheet; Third person (behind subject) needs a back or side view". The label goes in
// unchanged, so it has to read as the subject of that clause.
Diagnostic missing_sheet_warning(std::string_view name, std::string_view framing_label) {
    return warning(Rule::QualityAdjective, "cast", name,
                   text(name) + " has no reference sheet; " + text(framing_label) +
                       " needs a back or side view to render correctly.",
                   "Generate a four-angle turnaround sheet for this character.");
}

// `source` is used twice, at the head of the message and at the end of the remedy, so it must be a
// phrase that fits both. With "the beat" and the item "ribbon" the two read `the beat names the
// item "ribbon"` and `or cut it from the beat.`
Diagnostic unanchored_word_warning(std::string_view field, std::string_view source,
                                   const Finding& finding) {
    // Every kind other than Item is worded as a colour, so a further kind of finding needs its own
    // branch here.
    const std::string kind = finding.kind == FindingKind::Item ? "the item" : "the colour";
    // Adjacent literals join with nothing between them, so each broken piece carries its own
    // trailing space; dropping one runs two words together in the message.
    return warning(
        Rule::CountLanguage, field, finding.word,
        text(source) + " names " + kind + " \"" + finding.word +
            "\", which no cast member's description or garments carry \u2014 and every named "
            "feature is a demand to draw it. With nothing on the cast to land on it materialises "
            "on whoever is visible: a description with no anchor bled onto the figure in frame "
            "on 29 of 45 matched seeds, and the incident behind this warning was a red ribbon "
            "named in a beat that no character description carried.",
        "Add \"" + finding.word + "\" to a character's garments, or cut it from " + text(source) +
            ".");
}

// The whole garment text is reported as the match, since the complaint is about a word that is
// absent and no single word can be pointed at.
Diagnostic colourless_garments_warning(std::string_view name, std::string_view garments) {
    return warning(
        Rule::PeriodNotGarment, "garments", garments,
        text(name) + "'s garments read \"" + text(garments) +
            "\" \u2014 not one colour word in them. Identity at distance IS colour rather than "
            "features: at 26-70 px only a garment colour block, one accent and one held prop "
            "survive, so a colourless wardrobe gives the distance signature nothing to be built "
            "from. That is where the 2026-08-04 incident began \u2014 a duo whose garments "
            "carried no colour compiled to bare placements with no people attached, and the "
            "model answered the empty spot with a giant close-up head.",
        "Give " + text(name) +
            " one garment colour block and one accent, e.g. \"an orange sleeveless gi over a "
            "dark-blue undershirt\".");
}

// Names no character: the framing label serves both as the match and as the opening of the
// message, as in "Close two-shot is built around two characters".
Diagnostic solo_variant_warning(std::string_view framing_label) {
    return warning(Rule::CountLanguage, "cast", framing_label,
                   text(framing_label) +
                       " is built around two characters and this shot casts one, so it compiles "
                       "as a solo variant \u2014 the space ahead is empty rather than holding a "
                       "second figure.",
                   "Cast a second character, or pick a framing meant for one (close single, or "
                   "a wide establishing shot).");
}

// The text promises that the shot compiles as authored, whereas one_spot_cast_warning announces a
// changed staging. Whoever changes how the compiler stages a shared spot must keep each message
// with the behaviour it describes. The phrase stands in parentheses, and the two members are not
// named.
Diagnostic shared_spot_warning(std::string_view placement_phrase) {
    return warning(Rule::CountLanguage, "cast", placement_phrase,
                   "two cast members share the same spot (" + text(placement_phrase) +
                       ") \u2014 an order the model resolves by merging the figures, multiplying "
                       "them or swapping their outfits. The shot compiles as authored; the "
                       "measured wide staging for a pair is Placement::Together, standing "
                       "shoulder to shoulder.",
                   "Give each cast member a spot of their own, or place the pair Together.");
}

// The phrase follows "is placed" directly, so it must read on from there: "at the left" gives
// "every cast member is placed at the left".
Diagnostic one_spot_cast_warning(std::string_view placement_phrase) {
    return warning(Rule::CountLanguage, "cast", placement_phrase,
                   "every cast member is placed " + text(placement_phrase) +
                       " \u2014 the whole cast ordered into one spot \u2014 so this wide "
                       "establishing shot compiles as though the cast were placed Together: "
                       "standing shoulder to shoulder is the measured wide staging, and it cut "
                       "the spurious extra figure from 7/40 to 3/40.",
                   "Author the cast with Placement::Together, or give each member a spot of "
                   "their own.");
}

// The message states that placement, pose and reference sheet are all dropped for this member, so
// it is true only while the compile leaves out all three together. `scale_name` is the rung's
// display name, as in "compiles to nothing at Distant scale".
Diagnostic unstaged_member_warning(std::string_view name, std::string_view scale_name) {
    return warning(
        Rule::CountLanguage, "cast", name,
        text(name) + " compiles to nothing at " + text(scale_name) +
            " scale, so they are not staged at all \u2014 no placement and no pose is emitted for "
            "them, and their reference sheet leaves the chain with them (an un-anchored sheet "
            "conjured phantom figures on 3 of 6 characterization seeds). Staging with no subject "
            "attached is a free-for-all: the live incident compiled \"at the right, at the "
            "centre, in the matrix\" for a duo with no distance signatures, and the model "
            "answered the empty spot with a giant close-up head in a shot that had asked for a "
            "distant wide.",
        "Give " + text(name) +
            " a distance signature. Identity at distance IS colour \u2014 a garment written as "
            "one flat colour block (\"a speck of indigo\") is the channel that survives at this "
            "size; the accent, held prop and silhouette are optional on top of it.");
}

}  // namespace tolvane::promptkit
