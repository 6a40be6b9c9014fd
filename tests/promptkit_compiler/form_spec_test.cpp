// The form table the interface renders every library, shot and style form
// from, pinned row by row: labels, kinds, required flags, lint rules, help
// and example texts, and every enumeration's options with their wire values.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "promptkit_compiler/form_spec.hpp"

namespace tolvane::promptkit {
namespace {

// One expected form field, flattened to plain strings so that the table can be read and edited
// without the form's own types.
struct FieldRow {
    // Joined to the key with a dot, this names the row in failure output and finds its options:
    // "Shot.cast" and "placement" give "Shot.cast.placement".
    std::string path;  // section id, then the group key for nested fields
    std::string key;
    std::string label;
    // The tag the kind carries in JSON, as tag_of reads it, not a C++ type name.
    std::string kind;
    bool required;
    // Rule names as JSON spells them, with underscores. The order matters, because the list is
    // compared as a whole vector.
    std::vector<std::string> lint_rules;
    std::string help;
    // Empty when the field offers no example, which the JSON also writes as an empty string and
    // not as null.
    std::string example;
};

// Rows must stand in the order flatten() yields, since they are compared by index. The fields of a
// group come after all direct fields of its section: the "Character.distance_signature" rows
// follow "ref_image", although the group itself stands before "sheet_angles". A row put in the
// wrong place makes the rows after it fail too.
const FieldRow FIELDS[] = {
    {"StyleBible",
     "medium",
     "Medium",
     "text_area",
     true,
     {"quality_adjective", "film_object_noun"},
     "Substrate and mark-making, never rendering quality. Quality adjectives retrieve nothing.",
     "colour illustration on paper with black ink linework and flat cell-shaded colours, in the "
     "manner of classic 1980s-1990s shonen manga"},
    {"StyleBible",
     "palette",
     "Palette",
     "text_area",
     false,
     {"value_bound_to_region", "scale_adjective"},
     "Named hue families bound to objects, never to regions of the frame.",
     "stone jade-green, statue interior sapphire-blue, light shafts pale grey-white"},
    {"StyleBible",
     "light_logic",
     "Light",
     "text_area",
     false,
     {"value_bound_to_region"},
     "Name the source, where it falls off, and what stays dark — all bound to objects.",
     "the statue's glow is the only bright source; the far columns take no light and read as deep "
     "jade-black"},
    {"StyleBible",
     "line",
     "Line treatment",
     "text",
     false,
     {},
     "Optional. The ink or contour handling, if the medium has one.",
     "hard warm-black drawn line along every structural edge, broken where the light hits"},
    {"StyleBible",
     "aspect",
     "Frame shape",
     "enum",
     true,
     {},
     "Choose from the medium, not as a house default — every genre tested rejected a blanket "
     "cinematic ratio.",
     ""},
    {"Character",
     "name",
     "Name",
     "text",
     true,
     {},
     "Used in the prompt and to name the sheet.",
     "Elder Rowan"},
    {"Character",
     "age_markers",
     "Age markers",
     "text",
     false,
     {"numeric_age"},
     "Physical markers, never a number — 'a woman of about thirty' rendered as twenty in 3/3.",
     "gaunt and deeply lined"},
    {"Character",
     "build",
     "Build",
     "text",
     false,
     {},
     "Only when the action needs it — a vault, a climb, a fight. An unspecified body rendered "
     "heavy-set and the pose never resolved.",
     "lean, long-limbed"},
    {"Character",
     "hair",
     "Hair",
     "text",
     true,
     {},
     "Color, length and how it is worn.",
     "long silver hair and a long braided silver beard"},
    {"Character",
     "garments",
     "Garments",
     "text_list",
     true,
     {"period_not_garment"},
     "Name the garments themselves. A period or category — 'Regency', 'streetwear' — fails; every "
     "genre is a costume genre.",
     "a deep indigo robe with gold trim"},
    {"Character",
     "held_prop",
     "Held prop",
     "text",
     false,
     {},
     "State any attachment relation, or the prop detaches from its owner.",
     "a wooden staff wrapped in green vines"},
    {"Character",
     "distance_signature",
     "Distance signature",
     "group",
     false,
     {},
     "What survives when the figure is 26-70 px tall. Only four channels read at that size.",
     ""},
    {"Character",
     "sheet_angles",
     "Sheet angles",
     "enum_list",
     true,
     {},
     "Four angles is the working default. Over-the-shoulder and third-person shots need a back "
     "view, which cannot be invented from a front portrait.",
     ""},
    {"Character",
     "ref_image",
     "Reference sheet",
     "image",
     false,
     {},
     "Generated from the fields above. Required for wide shots.",
     ""},
    {"Character.distance_signature",
     "colour_block",
     "Garment color block",
     "text",
     true,
     {},
     "The garment as one flat color mass.",
     "a speck of indigo"},
    {"Character.distance_signature",
     "accent",
     "Accent",
     "text",
     false,
     {},
     "One high-contrast note.",
     "a dot of red"},
    {"Character.distance_signature",
     "prop",
     "Prop",
     "text",
     false,
     {},
     "One held object that breaks the silhouette.",
     "a thread of a staff beside it"},
    {"Character.distance_signature",
     "silhouette",
     "Silhouette",
     "text",
     false,
     {},
     "One shape word.",
     "a stooped figure"},
    {"Location", "name", "Name", "text", true, {}, "Used to label the plate.", "Vault of Echoes"},
    {"Location",
     "terrain_noun",
     "The place itself",
     "text_area",
     true,
     {"bounded_location_noun", "scale_adjective"},
     "Write terrain, never a bounded object. A noun with an edge makes the model draw that edge, "
     "and a bounded thing renders small.",
     "a colossal underground hall carved beneath the world"},
    {"Location",
     "architecture",
     "Architecture",
     "text_list",
     false,
     {},
     "Named structures. These carry most of the sense of place.",
     "rows of squared jade-green stone columns receding into darkness"},
    {"Location",
     "lit_fraction",
     "How much is lit",
     "enum",
     true,
     {},
     "Sets the prop budget. Naming a prop obliges the model to light it, so in a dark scene each "
     "one costs you the darkness.",
     ""},
    {"Location",
     "props",
     "Props",
     "text_list",
     false,
     {"quality_adjective"},
     "Concrete nouns. Richness comes from naming what is in the frame — quality adjectives produce "
     "an empty room.",
     "a wet flagstone floor holding reflections"},
    {"Location",
     "light",
     "Light",
     "text_area",
     false,
     {"value_bound_to_region"},
     "Source, falloff, and what stays dark — bound to objects.",
     "narrow openings far overhead letting down pale shafts of misty light"},
    {"Location",
     "palette",
     "Palette",
     "text_area",
     false,
     {},
     "Named hues bound to objects.",
     "stone jade-green, light shafts pale grey-white"},
    {"Location",
     "recession",
     "Depth series",
     "text_area",
     false,
     {"frame_fraction"},
     "A counted diminishing series — the strongest single device for making an interior read as "
     "enormous.",
     "the nearest column cut off by the frame edge, the sixth the width of a hand, the twelfth a "
     "pencil-thin stripe, at least fourteen countable before they merge into grey"},
    {"Location",
     "repoussoir",
     "Foreground mass",
     "text_area",
     false,
     {},
     "A dark unlit near mass at one side edge. Buys a depth plane, shrinks subjects, and stops a "
     "high interior angle reading as a toy model.",
     "the left third of the frame taken by the nearest column in flat unlit jade-black silhouette, "
     "running off both the top and bottom edges"},
    {"Location",
     "interior",
     "Interior",
     "toggle",
     false,
     {},
     "Changes the predicted figure size. Outdoors, figures land lower and vary far more between "
     "seeds — one Medium shot ranged 33-57% of frame height across three seeds, where the same "
     "rung indoors held near 55%. Expect to re-roll more outdoors.",
     ""},
    {"Location",
     "plate_image",
     "Location plate",
     "image",
     false,
     {},
     "The empty plate generated from these fields.",
     ""},
    {"Item", "name", "Name", "text", true, {}, "Used to label the item.", "The Crucible Stone"},
    {"Item",
     "description",
     "Description",
     "text_area",
     true,
     {"quality_adjective", "scale_adjective"},
     "A noun phrase with any attachment relation stated — 'hansom cab' rendered horseless; 'hansom "
     "cab with one horse at the kerb' is correct.",
     "a tall crystal monolith with a sapphire-blue inner glow, shards heaped at its base"},
    {"Item",
     "ref_image",
     "Reference sheet",
     "image",
     false,
     {},
     "Optional. Attaching a sheet chains this prop as a reference so its design stays fixed across "
     "shots — measured over 8 seeds it corrected the design on 4 where text alone drifted, and "
     "never made it worse, at about +22s per image. Worth it for a hero prop; skip it for set "
     "dressing.",
     ""},
    {"Shot", "location_id", "Location", "text", true, {}, "Which place this shot happens in.", ""},
    {"Shot",
     "cast",
     "Cast",
     "group",
     false,
     {},
     "Who is in the shot, where they stand, and what they are doing.",
     ""},
    {"Shot", "item_ids", "Items", "text_list", false, {}, "Props from the Library to include.", ""},
    {"Shot",
     "beat",
     "The beat",
     "text_area",
     false,
     {"frame_fraction", "value_bound_to_region", "quality_adjective", "count_language"},
     "The concrete thing happening, as an action already in progress.",
     "she has just stepped forward, the red ribbon trailing behind her"},
    {"Shot",
     "framing",
     "Framing",
     "enum",
     true,
     {},
     "Sets the camera position. Every preset states where the lens is, never a distance to the "
     "subject.",
     ""},
    {"Shot",
     "subject_scale",
     "Subject scale",
     "enum",
     true,
     {},
     "How much of each character is described — which is what actually controls how big they "
     "render.",
     ""},
    {"Shot",
     "camera_height",
     "Camera height",
     "enum",
     false,
     {},
     "Used only by wide shots; close framings set their own lens height.",
     ""},
    {"Shot", "quality", "Quality", "enum", true, {}, "Draft to explore, Final for the keeper.", ""},
    {"Shot",
     "aspect",
     "Frame shape",
     "enum",
     false,
     {},
     "Overrides the project default for this shot.",
     ""},
    {"Shot",
     "seed",
     "Seed",
     "text",
     false,
     {},
     "Lock it to re-render a composition you liked at higher quality. Also the fix for a wrong "
     "figure count — that failure is seed-determined, never promptable.",
     ""},
    {"Shot.cast", "character_id", "Character", "text", true, {}, "", ""},
    {"Shot.cast", "placement", "Placement", "enum", true, {}, "Where in the frame.", ""},
    {"Shot.cast",
     "pose",
     "Pose",
     "text",
     false,
     {},
     "A physical action already in progress, not a mood.",
     "stepped forward into a relaxed stance, hands half-raised"},
};

// One expected choice of an enumeration. It has no equality operator, so the test compares its
// members one at a time, which also shows which of them differs.
struct OptionRow {
    std::string value;
    std::string label;
    // Unset is distinct from empty: an option without help must carry no value, which the JSON
    // writes as null.
    std::optional<std::string> help;
};

// Keyed by a row's path and key joined with a dot. A field without an entry here is expected to
// have no options, so giving a new enumeration a row in FIELDS but no entry here fails on the
// option count. The frame shapes are listed for both the style and the shot, so a change to them
// has to be made in both places.
const std::map<std::string, std::vector<OptionRow>> OPTIONS = {
    {"StyleBible.aspect",
     {{"cinema", "Cinema 2.40:1", "draft 1536x640"},
      {"screen", "Screen 16:9", "draft 1536x864"},
      {"landscape", "Landscape 3:2", "draft 1536x1024"},
      {"poster", "Poster 2:3", "draft 1024x1536"},
      {"plate", "Book plate 4:5", "draft 1024x1280"},
      {"square", "Square 1:1", "draft 1024x1024"}}},
    {"Shot.aspect",
     {{"cinema", "Cinema 2.40:1", "draft 1536x640"},
      {"screen", "Screen 16:9", "draft 1536x864"},
      {"landscape", "Landscape 3:2", "draft 1536x1024"},
      {"poster", "Poster 2:3", "draft 1024x1536"},
      {"plate", "Book plate 4:5", "draft 1024x1280"},
      {"square", "Square 1:1", "draft 1024x1024"}}},
    {"Character.sheet_angles",
     {{"front", "front view", std::nullopt},
      {"three_quarter", "three-quarter front view", std::nullopt},
      {"side", "side profile view", std::nullopt},
      {"back", "back view", std::nullopt},
      {"face_close_up", "a close-up of the face", std::nullopt}}},
    {"Location.lit_fraction",
     {{"most", "Most of the frame is lit",
       "Flat daylight, overcast, or a lit night city: up to 8 props, free-standing."},
      {"some", "Partly lit",
       "Single window, dawn or dusk: up to 5, spread across depth, most attached to architecture."},
      {"minority", "Mostly dark",
       "Candlelight, fog, backlit or silhouette: 3 at most, and only inside the lit zone."}}},
    {"Shot.cast.placement",
     {{"left", "Left", std::nullopt},
      {"right", "Right", std::nullopt},
      {"centre", "Center", std::nullopt},
      {"together", "Together (shoulder to shoulder)",
       "Closes the gap between the pair. Measured to reduce spurious extra figures from 7/40 to "
       "3/40."}}},
    {"Shot.framing",
     {{"wide_establishing", "Wide establishing", std::nullopt},
      {"third_person", "Third person (behind subject)",
       "Needs a back or side view on the character sheet."},
      {"over_shoulder", "Over the shoulder", "Needs a back or side view on the character sheet."},
      {"pov", "Point of view", std::nullopt},
      {"close_two_shot", "Close two-shot", std::nullopt},
      {"close_single", "Close single", std::nullopt}}},
    {"Shot.subject_scale",
     {{"speck", "Speck",
       "Figures dwarfed by the location — needs a character reference; too small to hold described "
       "detail."},
      {"distant", "Distant",
       "Small, read by color — needs a character reference; too small to hold described detail."},
      {"medium", "Medium", "Recognizable, garments legible."},
      {"full", "Full", "Most of the frame."},
      {"dominant", "Dominant", "Close-up."}}},
    {"Shot.camera_height",
     {{"ground", "Ground level", "the lens a hand's width above the ground"},
      {"chest", "Chest height", "seen from chest height"},
      {"eye", "Eye level", "seen from eye level"},
      {"high", "High, tilted forward",
       "the camera raised well above the ground and tilted forward across the space, not pointing "
       "straight down"}}},
    {"Shot.quality",
     {{"draft", "Draft", "8 steps, Turbo LoRA on"},
      {"final", "Final", "20 steps, Turbo LoRA bypassed"}}},
};

// Goes through the JSON codec so that the test sees the tag the interface receives. For
// {"kind":"text_list","add_label":"Add garment"} it returns "text_list". The other members of the
// object are dropped, so the field table does not check add_label.
std::string tag_of(const FieldKind& kind) {
    auto text = json::to_value(kind);
    return text["kind"].get<std::string>();
}

// A rule is written as a JSON string, quotes included, and this cuts off the first and last
// character. For numeric_age the text has 13 characters, and substr(1, 11) leaves the bare name.
// It relies on the text being quoted and on rule names needing no escapes.
std::string rule_text(Rule rule) {
    std::string text = json::to_text(rule);
    return text.substr(1, text.size() - 2);
}

// Every field with its path: a section's fields, then the fields of its groups.
std::vector<std::pair<std::string, const FormField*>> flatten(
    const std::vector<FormSection>& sections) {
    // The pointers refer to fields inside the caller's sections, so that vector must outlive the
    // result and stay unmodified. Passing the result of form_spec() straight in would leave them
    // dangling.
    std::vector<std::pair<std::string, const FormField*>> out;
    for (const FormSection& section : sections) {
        for (const FormField& field : section.fields) out.emplace_back(section.id, &field);
        // A second pass over the same fields, so that nested fields land after the section's last
        // direct field. Merging the two loops would put them right behind their group and break
        // the row order of FIELDS.
        for (const FormField& field : section.fields) {
            // get_if yields null for the other kinds, so fields that are not groups are passed
            // over here.
            if (const auto* group = std::get_if<field_kind::Group>(&field.kind)) {
                // Goes down one level only. A group inside a group would be listed as a field, but
                // its own fields would not.
                for (const FormField& nested : group->fields) {
                    // The path is the section id and the group's key, so the fields of the cast
                    // group get "Shot.cast".
                    out.emplace_back(section.id + "." + field.key, &nested);
                }
            }
        }
    }
    return out;
}

// Copies a field's options into the table's row type, for single-choice and multiple-choice kinds
// alike. The order is kept, because the test compares options by index.
std::vector<OptionRow> options_of(const FormField& field) {
    // Stays null for kinds without options. A variant holds one alternative at a time, so at most
    // one of the two lookups below sets it.
    const std::vector<EnumOption>* options = nullptr;
    if (const auto* single = std::get_if<field_kind::Enum>(&field.kind)) options = &single->options;
    if (const auto* multi = std::get_if<field_kind::EnumList>(&field.kind))
        options = &multi->options;
    std::vector<OptionRow> out;
    // A text, toggle or image field ends here with an empty list, which matches the absence of an
    // entry in OPTIONS.
    if (options == nullptr) return out;
    for (const EnumOption& option : *options)
        out.push_back({option.value, option.label, option.help});
    return out;
}

// Walks the built form and the expected table side by side. The checks on a field's own values are
// EXPECTs, so one run reports all that differ, while the size checks are ASSERTs because the
// indexing after them depends on them.
TEST(FormSpec, EveryFieldIsAsTabled) {
    // Kept in a named variable because the pointers in fields refer into it until the test ends.
    const std::vector<FormSection> sections = form_spec();
    const auto fields = flatten(sections);
    // Must stop the test on a mismatch: the loop runs over the built fields and uses the same
    // index into FIELDS, so an extra field would read past the end of the array.
    ASSERT_EQ(fields.size(), std::size(FIELDS));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldRow& row = FIELDS[i];
        const FormField& field = *fields[i].second;
        // Adds the row's full name, such as "Character.distance_signature.accent", to any failure
        // in this pass of the loop. Without it the messages would show only the differing values.
        SCOPED_TRACE(row.path + "." + row.key);
        EXPECT_EQ(fields[i].first, row.path);
        EXPECT_EQ(field.key, row.key);
        EXPECT_EQ(field.label, row.label);
        EXPECT_EQ(tag_of(field.kind), row.kind);
        EXPECT_EQ(field.required, row.required);
        // Rules are compared by their JSON names, so a renamed wire value fails here even if the
        // enumerator stays the same.
        std::vector<std::string> rules;
        for (Rule rule : field.lint_rules) rules.push_back(rule_text(rule));
        EXPECT_EQ(rules, row.lint_rules);
        EXPECT_EQ(field.help, row.help);
        EXPECT_EQ(field.example, row.example);
        auto options = OPTIONS.find(row.path + "." + row.key);
        // Stays empty when the table has no entry, so a field that should have no options is
        // checked as well and not skipped.
        std::vector<OptionRow> expected;
        if (options != OPTIONS.end()) expected = options->second;
        const std::vector<OptionRow> actual = options_of(field);
        // Guards expected[k] below. As an ASSERT it leaves the whole test, so fields after the
        // first wrong option count are not checked in that run.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < actual.size(); ++k) {
            EXPECT_EQ(actual[k].value, expected[k].value);
            EXPECT_EQ(actual[k].label, expected[k].label);
            // Two unset helps are equal, but an unset one and an empty one are not. The option's
            // value is printed because the trace names only the field.
            EXPECT_EQ(actual[k].help, expected[k].help) << actual[k].value;
        }
    }
}

TEST(FormSpec, SectionsInOrderWithTheirHeadings) {
    const std::vector<FormSection> sections = form_spec();
    const std::vector<std::vector<std::string>> expected = {
        {"StyleBible", "Project style",
         "Set once. Emitted identically into every character sheet, location plate and shot "
         "\u2014 this is what keeps a whole storyboard looking like one production."},
        {"Character", "Character",
         "Generate a turnaround sheet from this, then reuse it as the reference in every shot. "
         "Wardrobe is the identity anchor across a series \u2014 keep the words fixed."},
        {"Location", "Location",
         "Generate an empty plate from this, then chain it as a reference in every shot set here "
         "\u2014 that is what stops the place changing between shots."},
        {"Item", "Item",
         "Props, weapons, macguffins \u2014 anything in the scene that is not the subject or the "
         "location."},
        {"Shot", "Shot",
         "One storyboard frame. The location plate and the character sheets are chained as "
         "references automatically."},
    };
    // Protects the indexing of expected and, with it, of counts, which has one number for each of
    // the same five sections.
    ASSERT_EQ(sections.size(), expected.size());
    // Direct fields only, in section order. They add up to 38, and the four distance signature
    // fields and three cast fields bring the total to the 45 rows of FIELDS. A new direct field
    // needs both a row there and a higher number here.
    const std::size_t counts[] = {5, 9, 11, 3, 10};
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas and pass the macro too many arguments.
        EXPECT_EQ((std::vector<std::string>{sections[i].id, sections[i].title, sections[i].blurb}),
                  expected[i]);
        EXPECT_EQ(sections[i].fields.size(), counts[i]) << sections[i].id;
    }
}

// The interface reads the table as JSON: the kind is an object tagged
// "kind", absent help and example are empty strings, an absent option help
// is null.
TEST(FormSpec, WritesTheInterfacesShape) {
    const std::string text = json::to_text(form_spec());
    // Each fragment is looked up as a plain substring, so the order of the JSON keys and the lack
    // of spaces between them are pinned too. The garment fragment also covers add_label, which the
    // field table leaves out.
    for (
        const char* expected : {
            R"({"key":"name","label":"Name","help":"Used in the prompt and to name the sheet.","example":"Elder Rowan","kind":{"kind":"text"},"required":true,"lint_rules":[]})",
            R"("kind":{"kind":"text_list","add_label":"Add garment"},"required":true,"lint_rules":["period_not_garment"]})",
            R"({"key":"character_id","label":"Character","help":"","example":"","kind":{"kind":"text"},"required":true,"lint_rules":[]})",
            R"({"value":"left","label":"Left","help":null})",
            R"("kind":{"kind":"toggle"},"required":false)",
        }) {
        // Prints the missing fragment, since the failed comparison by itself would show just two
        // positions.
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // that the text starts with this prefix. It shows that the top level is an array whose first
    // section is the style, with id, title and blurb leading.
    EXPECT_EQ(text.rfind(R"([{"id":"StyleBible","title":"Project style","blurb":)", 0), 0u);
}

// Callers may change the table they receive, so no change may carry over into a later call.
TEST(FormSpec, EachCallBuildsAFreshTable) {
    std::vector<FormSection> first = form_spec();
    // Empties the style section of this table. The next call must still report all five of its
    // fields.
    first[0].fields.clear();
    EXPECT_EQ(form_spec()[0].fields.size(), 5u);
    // Compares two further calls as text, which covers nested groups and options without needing
    // equality operators on the form types.
    EXPECT_EQ(json::to_text(form_spec()), json::to_text(form_spec()));
}

}  // namespace
}  // namespace tolvane::promptkit
