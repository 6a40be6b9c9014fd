/*
 * Builds the table of five forms, one per edited record type. For enumeration fields, options
 * walks the described values and asks a describer function for each label and help text. The
 * section functions lay out the fields by hand through field, which takes the kind, required flag,
 * lint rules and wording. form_spec makes the aspect options first, because two sections take
 * them, and then assembles the sections. Nothing is cached, so each call returns a fresh table;
 * required flags and rules are only recorded here, not applied.
 */
#include "promptkit_compiler/form_spec.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/describe/enum.hpp>
#include <boost/mp11/algorithm.hpp>

#include "infra/json/codec.hpp"
#include "promptkit_compiler/aspect.hpp"
#include "promptkit_compiler/character.hpp"
#include "promptkit_compiler/framing_phrases.hpp"
#include "promptkit_compiler/location.hpp"
#include "promptkit_compiler/prop_budget.hpp"
#include "promptkit_compiler/quality_settings.hpp"
#include "promptkit_compiler/render_size.hpp"
#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {
namespace {

using Help = std::optional<std::string>;

// The wire string the record writer gives the value, without its quotes.
template <class E>
std::string wire_string(E value) {
    // An enumeration with a string form is written as a JSON string, so the first and last
    // characters are its quotes: "character" with quotes is 11 characters, and substr(1, 9) leaves
    // the bare word. A type written as a number would lose real digits here.
    std::string text = json::to_text(value);
    return text.substr(1, text.size() - 2);
}

// One option per value, in declaration order; `describe` gives its label and help.
template <class E, class F>
std::vector<EnumOption> options(F describe) {
    std::vector<EnumOption> out;
    // The lambda is called once per descriptor, with the enumerator available as d.value. The
    // order and the set of options come from the enumeration's Boost.Describe list, so an
    // enumerator that is not described there gets no option.
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
        auto [label, help] = describe(d.value);
        // The label is copied out of its view and the help moved out of the pair, so the finished
        // option depends on nothing the describer returned.
        out.push_back({wire_string(d.value), std::string(label), std::move(help)});
    });
    return out;
}

// The help is worked out from aspect_size, so it follows a change in the draft sizes by itself; a
// draft of 1200 by 800 would read "draft 1200x800". The label is only a view, which works because
// string literals outlive the call. A label assembled at run time would dangle before options
// could copy it.
std::pair<std::string_view, Help> aspect_option(Aspect aspect) {
    const RenderSize draft = aspect_size(aspect, Quality::Draft);
    Help help = "draft " + std::to_string(draft.width) + "x" + std::to_string(draft.height);
    switch (aspect) {
        case Aspect::Cinema:
            return {"Cinema 2.40:1", help};
        case Aspect::Screen:
            return {"Screen 16:9", help};
        case Aspect::Landscape:
            return {"Landscape 3:2", help};
        case Aspect::Poster:
            return {"Poster 2:3", help};
        case Aspect::Plate:
            return {"Book plate 4:5", help};
        case Aspect::Square:
            return {"Square 1:1", help};
    }
    // Reached only by a value without a case. options still adds such a value with its wire
    // string, so an enumerator that is described but not handled here shows up with a blank label
    // and no help rather than being left out. The other describers that end this way behave alike.
    return {};
}

// No angle has help of its own; the sheet_angles field in character_section explains the choice
// for the list as a whole.
std::pair<std::string_view, Help> sheet_angle_option(SheetAngle angle) {
    switch (angle) {
        case SheetAngle::Front:
            return {"front view", std::nullopt};
        case SheetAngle::ThreeQuarter:
            return {"three-quarter front view", std::nullopt};
        case SheetAngle::Side:
            return {"side profile view", std::nullopt};
        case SheetAngle::Back:
            return {"back view", std::nullopt};
        case SheetAngle::FaceCloseUp:
            return {"a close-up of the face", std::nullopt};
    }
    return {};
}

std::pair<std::string_view, Help> lit_fraction_option(LitFraction lit) {
    // The explanation comes from lighting_text, so rewording it there changes the form as well,
    // while the labels below are fixed here.
    Help help = std::string(lighting_text(lit));
    switch (lit) {
        case LitFraction::Most:
            return {"Most of the frame is lit", help};
        case LitFraction::Some:
            return {"Partly lit", help};
        case LitFraction::Minority:
            return {"Mostly dark", help};
    }
    return {};
}

// nullopt means that an option has no help. An empty literal in its place would give a help text
// that is present but empty, which is written differently from null.
std::pair<std::string_view, Help> placement_option(Placement placement) {
    switch (placement) {
        case Placement::Left:
            return {"Left", std::nullopt};
        case Placement::Right:
            return {"Right", std::nullopt};
        case Placement::Centre:
            return {"Center", std::nullopt};
        case Placement::Together:
            return {"Together (shoulder to shoulder)",
                    "Closes the gap between the pair. Measured to reduce spurious extra figures "
                    "from 7/40 to 3/40."};
    }
    return {};
}

std::pair<std::string_view, Help> framing_option(Framing framing) {
    Help help;
    // These two framings depend on what the character sheet shows. The sheet_angles help in
    // character_section speaks of the same need, so a change to this pair touches both texts. For
    // other framings help stays nullopt.
    if (framing == Framing::ThirdPerson || framing == Framing::OverShoulder) {
        help = "Needs a back or side view on the character sheet.";
    }
    return {framing_label(framing), help};
}

std::pair<std::string_view, Help> scale_option(Scale scale) {
    // The descriptions carry no full stop, because the ending appended below brings its own
    // punctuation; one added here would be doubled for the larger scales. A value without a case
    // leaves the description empty.
    std::string description;
    switch (scale) {
        case Scale::Speck:
            description = "Figures dwarfed by the location";
            break;
        case Scale::Distant:
            description = "Small, read by color";
            break;
        case Scale::Medium:
            description = "Recognizable, garments legible";
            break;
        case Scale::Full:
            description = "Most of the frame";
            break;
        case Scale::Dominant:
            description = "Close-up";
            break;
    }
    const bool needs_reference = scale == Scale::Speck || scale == Scale::Distant;
    return {scale_name(scale),
            description + (needs_reference
                               ? " \u2014 needs a character reference; too small to hold described "
                                 "detail."
                               : ".")};
}

std::pair<std::string_view, Help> camera_height_option(CameraHeight height) {
    // As with the lit fractions, the help is borrowed, here from camera_height_phrase, and the
    // label is the short name for the list.
    Help help = std::string(camera_height_phrase(height));
    switch (height) {
        case CameraHeight::Ground:
            return {"Ground level", help};
        case CameraHeight::Chest:
            return {"Chest height", help};
        case CameraHeight::Eye:
            return {"Eye level", help};
        case CameraHeight::High:
            return {"High, tilted forward", help};
    }
    return {};
}

std::pair<std::string_view, Help> quality_option(Quality quality) {
    // Steps and adapter state are read from quality_settings rather than repeated, so the help
    // cannot drift from them. Settings of 12 steps with turbo set would read "12 steps, Turbo LoRA
    // on".
    const QualitySettings settings = quality_settings(quality);
    Help help = std::to_string(settings.steps) + " steps, Turbo LoRA " +
                (settings.turbo ? "on" : "bypassed");
    // Any value other than Draft is labelled Final. A third quality would need a branch of its
    // own, and as this is no switch, the compiler cannot warn that a case is absent.
    return {quality == Quality::Draft ? "Draft" : "Final", help};
}

// Being a scoped enumeration, it makes each call spell out Required::Yes or Required::No; a bare
// true or false does not convert to it.
enum class Required : bool { No, Yes };

FormField field(std::string key, std::string label, FieldKind kind, Required required,
                std::vector<Rule> rules, std::string help, std::string example = {}) {
    // The values are listed in the member order of FormField, which differs from the parameter
    // order: kind comes third in a call but fifth in the record. A member added to or moved within
    // FormField has to be followed here, above all among the four strings, where a swap would
    // still compile.
    return {std::move(key),  std::move(label),          std::move(help), std::move(example),
            std::move(kind), required == Required::Yes, std::move(rules)};
}

// This helper and the three after it return a FieldKind, whose constructors inherited from
// std::variant select the alternative. Enum, EnumList, Toggle and Group values are written out at
// the call sites and convert in the same way.
FieldKind text() {
    return field_kind::Text{};
}
FieldKind text_area() {
    return field_kind::TextArea{};
}
FieldKind text_list(std::string add_label) {
    return field_kind::TextList{std::move(add_label)};
}
FieldKind image() {
    return field_kind::Image{};
}

// Keys are plain strings that the compiler does not check against the record, so renaming a record
// member means changing its key by hand. Long texts are split into adjacent literals, which join
// without a separator; each piece therefore has to keep its own trailing space.
FormSection style_bible_section(const std::vector<EnumOption>& aspects) {
    return {"StyleBible",
            "Project style",
            "Set once. Emitted identically into every character sheet, location plate and shot "
            "\u2014 this is what keeps a whole storyboard looking like one production.",
            {
                field("medium", "Medium", text_area(), Required::Yes,
                      {Rule::QualityAdjective, Rule::FilmObjectNoun},
                      "Substrate and mark-making, never rendering quality. Quality adjectives "
                      "retrieve nothing.",
                      "colour illustration on paper with black ink linework and flat cell-shaded "
                      "colours, in the manner of classic 1980s-1990s shonen manga"),
                field("palette", "Palette", text_area(), Required::No,
                      {Rule::ValueBoundToRegion, Rule::ScaleAdjective},
                      "Named hue families bound to objects, never to regions of the frame.",
                      "stone jade-green, statue interior sapphire-blue, light shafts pale "
                      "grey-white"),
                field("light_logic", "Light", text_area(), Required::No, {Rule::ValueBoundToRegion},
                      "Name the source, where it falls off, and what stays dark \u2014 all bound "
                      "to objects.",
                      "the statue's glow is the only bright source; the far columns take no light "
                      "and read as deep jade-black"),
                field("line", "Line treatment", text(), Required::No, {},
                      "Optional. The ink or contour handling, if the medium has one.",
                      "hard warm-black drawn line along every structural edge, broken where the "
                      "light hits"),
                field("aspect", "Frame shape", field_kind::Enum{aspects}, Required::Yes, {},
                      "Choose from the medium, not as a house default \u2014 every genre tested "
                      "rejected a blanket cinematic ratio."),
            }};
}

// identity_phrase joins six of the members edited here. The examples below would give "Elder
// Rowan, gaunt and deeply lined, lean, long-limbed, long silver hair and a long braided silver
// beard, a deep indigo robe with gold trim, holding a wooden staff wrapped in green vines". The
// word "holding" is added there, which is why the held_prop example starts with the object.
FormSection character_section() {
    // Keys in a group belong to the nested record, here the distance signature. colour_block is
    // marked required inside a group that is itself optional. The form order is not the prompt
    // order: distance_phrase puts the silhouette second, so these examples become "a speck of
    // indigo with a stooped figure with a dot of red with a thread of a staff beside it".
    const std::vector<FormField> signature = {
        field("colour_block", "Garment color block", text(), Required::Yes, {},
              "The garment as one flat color mass.", "a speck of indigo"),
        field("accent", "Accent", text(), Required::No, {}, "One high-contrast note.",
              "a dot of red"),
        field("prop", "Prop", text(), Required::No, {},
              "One held object that breaks the silhouette.", "a thread of a staff beside it"),
        field("silhouette", "Silhouette", text(), Required::No, {}, "One shape word.",
              "a stooped figure"),
    };
    // The required flag is a plain yes or no, so a need that depends on the shot is put into words
    // instead: ref_image is optional, and its help says when a sheet is required.
    return {
        "Character",
        "Character",
        "Generate a turnaround sheet from this, then reuse it as the reference in every shot. "
        "Wardrobe is the identity anchor across a series \u2014 keep the words fixed.",
        {
            field("name", "Name", text(), Required::Yes, {},
                  "Used in the prompt and to name the sheet.", "Elder Rowan"),
            field("age_markers", "Age markers", text(), Required::No, {Rule::NumericAge},
                  "Physical markers, never a number \u2014 'a woman of about thirty' rendered as "
                  "twenty in 3/3.",
                  "gaunt and deeply lined"),
            field("build", "Build", text(), Required::No, {},
                  "Only when the action needs it \u2014 a vault, a climb, a fight. An unspecified "
                  "body rendered heavy-set and the pose never resolved.",
                  "lean, long-limbed"),
            field("hair", "Hair", text(), Required::Yes, {}, "Color, length and how it is worn.",
                  "long silver hair and a long braided silver beard"),
            field("garments", "Garments", text_list("Add garment"), Required::Yes,
                  {Rule::PeriodNotGarment},
                  "Name the garments themselves. A period or category \u2014 'Regency', "
                  "'streetwear' \u2014 fails; every genre is a costume genre.",
                  "a deep indigo robe with gold trim"),
            field("held_prop", "Held prop", text(), Required::No, {},
                  "State any attachment relation, or the prop detaches from its owner.",
                  "a wooden staff wrapped in green vines"),
            field("distance_signature", "Distance signature", field_kind::Group{signature},
                  Required::No, {},
                  "What survives when the figure is 26-70 px tall. Only four channels read at "
                  "that size."),
            field("sheet_angles", "Sheet angles",
                  field_kind::EnumList{options<SheetAngle>(sheet_angle_option)}, Required::Yes, {},
                  "Four angles is the working default. Over-the-shoulder and third-person shots "
                  "need a back view, which cannot be invented from a front portrait."),
            field("ref_image", "Reference sheet", image(), Required::No, {},
                  "Generated from the fields above. Required for wide shots."),
        }};
}

// Sections do not share field definitions, even under the same key. palette carries two lint rules
// in the style form and none here, so a change to one does not reach the other.
FormSection location_section() {
    // A rule added to a field should be held against that field's own example. recession carries
    // FrameFraction, while repoussoir does not, and the example of the latter speaks of "the left
    // third of the frame".
    return {
        "Location",
        "Location",
        "Generate an empty plate from this, then chain it as a reference in every shot set here "
        "\u2014 that is what stops the place changing between shots.",
        {
            field("name", "Name", text(), Required::Yes, {}, "Used to label the plate.",
                  "Vault of Echoes"),
            field("terrain_noun", "The place itself", text_area(), Required::Yes,
                  {Rule::BoundedLocationNoun, Rule::ScaleAdjective},
                  "Write terrain, never a bounded object. A noun with an edge makes the model "
                  "draw that edge, and a bounded thing renders small.",
                  "a colossal underground hall carved beneath the world"),
            field("architecture", "Architecture", text_list("Add structure"), Required::No, {},
                  "Named structures. These carry most of the sense of place.",
                  "rows of squared jade-green stone columns receding into darkness"),
            field("lit_fraction", "How much is lit",
                  field_kind::Enum{options<LitFraction>(lit_fraction_option)}, Required::Yes, {},
                  "Sets the prop budget. Naming a prop obliges the model to light it, so in a "
                  "dark scene each one costs you the darkness."),
            field("props", "Props", text_list("Add prop"), Required::No, {Rule::QualityAdjective},
                  "Concrete nouns. Richness comes from naming what is in the frame \u2014 quality "
                  "adjectives produce an empty room.",
                  "a wet flagstone floor holding reflections"),
            field("light", "Light", text_area(), Required::No, {Rule::ValueBoundToRegion},
                  "Source, falloff, and what stays dark \u2014 bound to objects.",
                  "narrow openings far overhead letting down pale shafts of misty light"),
            field("palette", "Palette", text_area(), Required::No, {},
                  "Named hues bound to objects.", "stone jade-green, light shafts pale grey-white"),
            field("recession", "Depth series", text_area(), Required::No, {Rule::FrameFraction},
                  "A counted diminishing series \u2014 the strongest single device for making an "
                  "interior read as enormous.",
                  "the nearest column cut off by the frame edge, the sixth the width of a hand, "
                  "the twelfth a pencil-thin stripe, at least fourteen countable before they "
                  "merge into grey"),
            field("repoussoir", "Foreground mass", text_area(), Required::No, {},
                  "A dark unlit near mass at one side edge. Buys a depth plane, shrinks subjects, "
                  "and stops a high interior angle reading as a toy model.",
                  "the left third of the frame taken by the nearest column in flat unlit "
                  "jade-black silhouette, running off both the top and bottom edges"),
            field("interior", "Interior", field_kind::Toggle{}, Required::No, {},
                  "Changes the predicted figure size. Outdoors, figures land lower and vary far "
                  "more between seeds \u2014 one Medium shot ranged 33-57% of frame height "
                  "across three seeds, where the same rung indoors held near 55%. Expect to "
                  "re-roll more outdoors."),
            field("plate_image", "Location plate", image(), Required::No, {},
                  "The empty plate generated from these fields."),
        }};
}

// ref_image is a key in the character form too. That causes no clash, since each section edits its
// own record, but within one section or group a key has to be unique to name one member.
FormSection item_section() {
    return {
        "Item",
        "Item",
        "Props, weapons, macguffins \u2014 anything in the scene that is not the subject or the "
        "location.",
        {
            field("name", "Name", text(), Required::Yes, {}, "Used to label the item.",
                  "The Crucible Stone"),
            field("description", "Description", text_area(), Required::Yes,
                  {Rule::QualityAdjective, Rule::ScaleAdjective},
                  "A noun phrase with any attachment relation stated \u2014 'hansom cab' "
                  "rendered horseless; 'hansom cab with one horse at the kerb' is correct.",
                  "a tall crystal monolith with a sapphire-blue inner glow, shards heaped at its "
                  "base"),
            field("ref_image", "Reference sheet", image(), Required::No, {},
                  "Optional. Attaching a sheet chains this prop as a reference so its design "
                  "stays fixed across shots \u2014 measured over 8 seeds it corrected the design "
                  "on 4 where text alone drifted, and never made it worse, at about +22s per "
                  "image. Worth it for a hero prop; skip it for set dressing."),
        }};
}

// The aspect options are the same list the style form gets, but the field is optional here:
// leaving it unset keeps the project's shape, and choosing one overrides it for this shot.
FormSection shot_section(const std::vector<EnumOption>& aspects) {
    // These fields describe one cast member. field has no default for its help, so character_id
    // passes an empty string for none, whereas an example can simply be left off.
    const std::vector<FormField> cast = {
        field("character_id", "Character", text(), Required::Yes, {}, ""),
        field("placement", "Placement", field_kind::Enum{options<Placement>(placement_option)},
              Required::Yes, {}, "Where in the frame."),
        field("pose", "Pose", text(), Required::No, {},
              "A physical action already in progress, not a mood.",
              "stepped forward into a relaxed stance, hands half-raised"),
    };
    // Library ids and the seed use the text kinds, because FieldKind has no alternative for
    // picking a library entry or entering a number. camera_height is optional, unlike framing,
    // subject_scale and quality, since its help limits it to wide shots.
    return {
        "Shot",
        "Shot",
        "One storyboard frame. The location plate and the character sheets are chained as "
        "references automatically.",
        {
            field("location_id", "Location", text(), Required::Yes, {},
                  "Which place this shot happens in."),
            field("cast", "Cast", field_kind::Group{cast}, Required::No, {},
                  "Who is in the shot, where they stand, and what they are doing."),
            field("item_ids", "Items", text_list("Add item"), Required::No, {},
                  "Props from the Library to include."),
            field("beat", "The beat", text_area(), Required::No,
                  {Rule::FrameFraction, Rule::ValueBoundToRegion, Rule::QualityAdjective,
                   Rule::CountLanguage},
                  "The concrete thing happening, as an action already in progress.",
                  "she has just stepped forward, the red ribbon trailing behind her"),
            field("framing", "Framing", field_kind::Enum{options<Framing>(framing_option)},
                  Required::Yes, {},
                  "Sets the camera position. Every preset states where the lens is, never a "
                  "distance to the subject."),
            field("subject_scale", "Subject scale", field_kind::Enum{options<Scale>(scale_option)},
                  Required::Yes, {},
                  "How much of each character is described \u2014 which is what actually "
                  "controls how big they render."),
            field("camera_height", "Camera height",
                  field_kind::Enum{options<CameraHeight>(camera_height_option)}, Required::No, {},
                  "Used only by wide shots; close framings set their own lens height."),
            field("quality", "Quality", field_kind::Enum{options<Quality>(quality_option)},
                  Required::Yes, {}, "Draft to explore, Final for the keeper."),
            field("aspect", "Frame shape", field_kind::Enum{aspects}, Required::No, {},
                  "Overrides the project default for this shot."),
            field("seed", "Seed", text(), Required::No, {},
                  "Lock it to re-render a composition you liked at higher quality. Also the fix "
                  "for a wrong figure count \u2014 that failure is seed-determined, never "
                  "promptable."),
        }};
}

}  // namespace

std::vector<FormSection> form_spec() {
    // Made once so that both forms offer identical choices. Each section copies the list into its
    // own Enum, so the table does not refer to this local after the return.
    const std::vector<EnumOption> aspects = options<Aspect>(aspect_option);
    // The order in this list is the order of the returned vector. A new record type needs its
    // section function added here, or its form never reaches the caller.
    return {style_bible_section(aspects), character_section(), location_section(), item_section(),
            shot_section(aspects)};
}

}  // namespace tolvane::promptkit
