// The JSON forms of the prompt kit's own records: keys in declaration order
// with snake_case names, absent optional strings as null, enumerations as
// their wire strings, the style bible's array form, and the reader's texts
// for everything refused.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "infra/json/codec.hpp"
#include "promptkit/preview_records.hpp"
#include "promptkit_compiler/compiled.hpp"
#include "promptkit_compiler/diagnostic.hpp"
#include "promptkit_compiler/form_records.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {
namespace {

// Reads the text as T and writes it back, or gives the reader's error.
template <class T>
std::string reread(std::string_view text) {
    auto value = json::from_text<T>(text);
    // The prefix keeps a refused read apart from a written record, and `fails` below puts the same
    // prefix on its expectation.
    if (!value) return "error: " + value.error().display();
    return json::to_text(*value);
}

// One parameter type serves records of different types: T is gone once `reread<T>` is stored as a
// plain function pointer, so `StyleBible`, `Diagnostic` and the form records can share a single
// fixture and test body.
struct ReadCase {
    std::string name;
    std::string text;
    std::string (*read)(std::string_view);
    std::string expected;  // empty: the text itself
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints a
// parameter. It has to stay in the namespace of `ReadCase`, or the lookup misses it.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name << " " << c.text;
}

// Leaves `expected` empty, which the test takes as the text itself. The text must therefore
// already be in written form: compact, keys in declaration order, and a null for an absent
// optional string. Any other spelling that still reads belongs in `reads_as`.
template <class T>
ReadCase same(std::string name, std::string text) {
    return {std::move(name), std::move(text), &reread<T>, {}};
}

// For input that is accepted but written back differently, such as a missing optional key that
// returns as null. `written` must not be empty, because an empty expectation means the input text.
template <class T>
ReadCase reads_as(std::string name, std::string text, std::string written) {
    return {std::move(name), std::move(text), &reread<T>, std::move(written)};
}

// `error` is the reader's whole text with its line and column, since the test compares for
// equality and not for a part of the message.
template <class T>
ReadCase fails(std::string name, std::string text, std::string error) {
    return {std::move(name), std::move(text), &reread<T>, "error: " + error};
}

class ReadBack : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadBack, GivesTheWrittenFormOrTheReadersText) {
    const ReadCase& c = GetParam();
    // An empty `expected` selects the round trip. For a case made by `same`, the left side must
    // give back `c.text` byte for byte, so key order and spacing count as well as values.
    EXPECT_EQ(c.read(c.text), c.expected.empty() ? c.text : c.expected);
}

// The tail shared by the unknown-aspect errors. The offending word goes before it and the position
// after it, and the order of the names is part of the expected text.
constexpr std::string_view ASPECTS =
    "expected one of `cinema`, `screen`, `landscape`, `poster`, `plate`, `square`";

// The columns count from 1 and show when a fault is noticed. A missing field is known at the
// closing brace: the text without `palette` is 50 characters long, hence column 50. A repeated key
// is caught at the end of the key itself: `{"medium":"m",` takes 14 characters and the second
// `"medium"` 8 more, hence column 22. A bad aspect is reported at its closing quote, so `wide`
// ends at 61 and `Screen`, two letters longer, at 63.
INSTANTIATE_TEST_SUITE_P(
    StyleBibleForms, ReadBack,
    testing::Values(
        same<StyleBible>(
            "WithLine",
            R"({"medium":"ink","palette":"jade","light_logic":"glow","line":"hard","aspect":"poster"})"),
        reads_as<StyleBible>(
            "WithoutLineKey", R"({"medium":"ink","palette":"","light_logic":"","aspect":"screen"})",
            R"({"medium":"ink","palette":"","light_logic":"","line":null,"aspect":"screen"})"),
        reads_as<StyleBible>(
            "UnknownKeyIgnored",
            R"({"aspect":"square","medium":"m","palette":"p","light_logic":"l","mood":"x"})",
            R"({"medium":"m","palette":"p","light_logic":"l","line":null,"aspect":"square"})"),
        reads_as<StyleBible>(
            "ArrayOfFive", R"(["m","p","l",null,"cinema"])",
            R"({"medium":"m","palette":"p","light_logic":"l","line":null,"aspect":"cinema"})"),
        reads_as<StyleBible>(
            "AspectAsOneKeyObject",
            R"({"medium":"m","palette":"p","light_logic":"l","aspect":{"plate":null}})",
            R"({"medium":"m","palette":"p","light_logic":"l","line":null,"aspect":"plate"})"),
        fails<StyleBible>("PaletteMissing", R"({"medium":"m","light_logic":"l","aspect":"screen"})",
                          "missing field `palette` at line 1 column 50"),
        fails<StyleBible>("AspectMissing", R"({"medium":"m","palette":"p","light_logic":"l"})",
                          "missing field `aspect` at line 1 column 46"),
        fails<StyleBible>(
            "MediumTwice",
            R"({"medium":"m","medium":"n","palette":"p","light_logic":"l","aspect":"screen"})",
            "duplicate field `medium` at line 1 column 22"),
        // line may be null in the array form but not left out.
        fails<StyleBible>("ArrayWithoutLine", R"(["m","p","l","screen"])",
                          "invalid length 4, expected struct StyleBible with 5 elements at line 1 "
                          "column 22"),
        fails<StyleBible>("NotAnObject", R"("ink")",
                          "invalid type: string \"ink\", expected struct StyleBible at line 1 "
                          "column 5"),
        fails<StyleBible>("MediumNotText",
                          R"({"medium":7,"palette":"p","light_logic":"l","aspect":"screen"})",
                          "invalid type: integer `7`, expected a string at line 1 column 11"),
        fails<StyleBible>("AspectWide",
                          R"({"medium":"m","palette":"p","light_logic":"l","aspect":"wide"})",
                          "unknown variant `wide`, " + std::string(ASPECTS) +
                              " at line 1 column 61"),
        fails<StyleBible>("AspectCapitalised",
                          R"({"medium":"m","palette":"p","light_logic":"l","aspect":"Screen"})",
                          "unknown variant `Screen`, " + std::string(ASPECTS) +
                              " at line 1 column 63")),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// As with the aspects, this is the middle of an error text. Adding, renaming or reordering a
// rule's wire name changes the message, and this list has to follow.
constexpr std::string_view RULES =
    "expected one of `frame_fraction`, `scale_adjective`, `quality_adjective`, "
    "`crop_description`, `count_language`, `bounded_location_noun`, `value_bound_to_region`, "
    "`film_object_noun`, `period_not_garment`, `numeric_age`";

// The two failing texts also leave out `suggestion`, yet the error names the bad variant: an
// unknown value stops the read where it stands. In the first, `{"rule":` takes 8 characters and
// the quoted `frameFraction` 15, which gives column 23. The first passing case also takes escaped
// quotes and a dash outside ASCII through the round trip; the dash comes back as itself and not as
// an escape.
INSTANTIATE_TEST_SUITE_P(
    DiagnosticForms, ReadBack,
    testing::Values(
        same<Diagnostic>(
            "WithSuggestion",
            R"({"rule":"numeric_age","field":"age_markers","matched":"about 30","message":"\"about 30\" — A number is an abstraction. Use physical markers.","suggestion":"Use physical markers.","severity":"warn"})"),
        same<Diagnostic>(
            "SuggestionNull",
            R"({"rule":"value_bound_to_region","field":"beat","matched":"black … lower half","message":"m","suggestion":null,"severity":"block"})"),
        fails<Diagnostic>(
            "RuleInCamelCase",
            R"({"rule":"frameFraction","field":"f","matched":"m","message":"m","severity":"warn"})",
            "unknown variant `frameFraction`, " + std::string(RULES) + " at line 1 column 23"),
        fails<Diagnostic>(
            "SeverityCapitalised",
            R"({"rule":"numeric_age","field":"f","matched":"m","message":"m","severity":"Block"})",
            "unknown variant `Block`, expected `block` or `warn` at line 1 column 80")),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// A field's `kind` is an object that carries its own `kind` tag beside the data of that variant,
// such as `add_label`, `options` or `fields`. The group case nests a whole field inside another
// one. The enum options use the raw string delimiter `j` because their text contains a closing
// parenthesis followed by a quote, which would end a plain raw string early. The unknown tag is
// reported at the end of its value, column 16, before the closing brace at 17.
INSTANTIATE_TEST_SUITE_P(
    FormForms, ReadBack,
    testing::Values(
        same<FormField>(
            "PlainText",
            R"({"key":"name","label":"Name","help":"Used in the prompt and to name the sheet.","example":"Elder Rowan","kind":{"kind":"text"},"required":true,"lint_rules":[]})"),
        same<FormField>(
            "TextList",
            R"({"key":"garments","label":"Garments","help":"","example":"","kind":{"kind":"text_list","add_label":"Add garment"},"required":true,"lint_rules":["period_not_garment"]})"),
        same<FormField>(
            "EnumOptionsWithAndWithoutHelp",
            R"j({"key":"placement","label":"Placement","help":"Where in the frame.","example":"","kind":{"kind":"enum","options":[{"value":"centre","label":"Center","help":null},{"value":"together","label":"Together (shoulder to shoulder)","help":"Closes the gap between the pair."}]},"required":true,"lint_rules":[]})j"),
        same<FormField>(
            "NestedGroup",
            R"({"key":"cast","label":"Cast","help":"","example":"","kind":{"kind":"group","fields":[{"key":"pose","label":"Pose","help":"","example":"","kind":{"kind":"text_area"},"required":false,"lint_rules":["frame_fraction","count_language"]}]},"required":false,"lint_rules":[]})"),
        same<FormSection>(
            "Section",
            R"({"id":"Item","title":"Item","blurb":"Props.","fields":[{"key":"ref_image","label":"Reference sheet","help":"","example":"","kind":{"kind":"image"},"required":false,"lint_rules":[]},{"key":"interior","label":"Interior","help":"","example":"","kind":{"kind":"toggle"},"required":false,"lint_rules":[]},{"key":"sheet_angles","label":"Sheet angles","help":"","example":"","kind":{"kind":"enum_list","options":[]},"required":true,"lint_rules":[]}]})"),
        fails<FieldKind>("UnknownKind", R"({"kind":"slider"})",
                         "unknown variant `slider`, expected one of `text`, `text_area`, "
                         "`text_list`, `enum`, `enum_list`, `toggle`, `group`, `image` at line 1 "
                         "column 16")),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// Records the prompt kit only writes: built in code, compared as text.
struct WriteCase {
    std::string name;
    // A lambda converts to this pointer only if it captures nothing, so a case has to build its
    // record entirely inside its own body.
    std::string (*write)();
    std::string expected;
};

// Prints the name alone; the written text appears in the failure message of the comparison anyway.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class Written : public testing::TestWithParam<WriteCase> {};

TEST_P(Written, InDeclarationOrder) {
    // The record is built here, when the test runs, and not when the suite's parameters are
    // listed.
    EXPECT_EQ(GetParam().write(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Written,
    testing::Values(
        WriteCase{
            "StyleBibleWithoutLine",
            [] {
                // The members are set by position: medium, palette, light logic, line, aspect.
                // Empty strings stay empty strings in the output, and only the absent `line`
                // becomes null.
                return json::to_text(StyleBible{"ink", "", "", std::nullopt, Aspect::Screen});
            },
            R"({"medium":"ink","palette":"","light_logic":"","line":null,"aspect":"screen"})"},
        WriteCase{
            "CompiledSheetWithoutSeed",
            [] {
                // Absent values take two forms here: the empty lists are written as `[]`, the
                // missing seed as null. The guidance 3.5 has an exact binary form, so the float
                // prints without stray digits.
                return json::to_text(
                    Compiled{"a sheet", {}, 1280, 1280, 20, 3.5f, false, std::nullopt, {}});
            },
            R"({"prompt":"a sheet","refs":[],"width":1280,"height":1280,"steps":20,"guidance":3.5,"turbo":false,"seed":null,"warnings":[]})"},
        WriteCase{
            "CompiledShotWithSeedRefsAndWarning",
            [] {
                // The quotes around `vast` belong to the message, so the expected JSON has to
                // escape them.
                Diagnostic warning{Rule::ScaleAdjective, "beat",       "vast",
                                   "\"vast\" — m",       std::nullopt, Severity::Warn};
                // The references keep the order in which they are listed. Guidance 1.0 is written
                // with its fraction, as `1.0`, while whole-number members such as `steps` have
                // none.
                return json::to_text(Compiled{"p",
                                              {{"plate.png", RefRole::Location},
                                               {"mara.png", RefRole::Character},
                                               {"stone.png", RefRole::Item}},
                                              1536,
                                              864,
                                              8,
                                              1.0f,
                                              true,
                                              std::uint64_t{42},
                                              {warning}});
            },
            R"({"prompt":"p","refs":[{"image":"plate.png","role":"location"},{"image":"mara.png","role":"character"},{"image":"stone.png","role":"item"}],"width":1536,"height":864,"steps":8,"guidance":1.0,"turbo":true,"seed":42,"warnings":[{"rule":"scale_adjective","field":"beat","matched":"vast","message":"\"vast\" — m","suggestion":null,"severity":"warn"}]})"},
        // The largest seed survives as an integer, not as a rounded double.
        WriteCase{
            "CompiledLargestSeed",
            [] {
                // Everything but the seed is left at its default, so the expected text also pins
                // the defaults: empty prompt, zero sizes and steps, guidance 0.0, turbo off.
                Compiled compiled;
                // This is 2 to the 64th minus 1. A double would round it up to
                // 18446744073709551616, and a signed 64-bit integer cannot hold it.
                compiled.seed = 18446744073709551615u;
                return json::to_text(compiled);
            },
            R"({"prompt":"","refs":[],"width":0,"height":0,"steps":0,"guidance":0.0,"turbo":false,"seed":18446744073709551615,"warnings":[]})"}),
    [](const testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

// The preview records are camelCase; the prompt kit's records inside them are not.
INSTANTIATE_TEST_SUITE_P(
    Previews, Written,
    testing::Values(
        WriteCase{
            "CompiledWithPlateWarning",
            [] {
                PkPreview preview;
                preview.compiled = Compiled{"p", {}, 1536, 864, 8, 1.0f, true, std::nullopt, {}};
                // A problem is written as one flat object: the `type` tag names the alternative in
                // camelCase and its members follow at the same level, with `asset_id` turning into
                // `assetId`.
                preview.problem = PkProblem(MissingPlateWarning{"l1", "Harbour"});
                preview.predicted_height_pct = 52.5f;
                // A reference without a starred image is still listed, with the flag set to false.
                preview.refs = {{RefRole::Location, "l1", "Harbour", false}};
                return json::to_text(preview);
            },
            R"({"compiled":{"prompt":"p","refs":[],"width":1536,"height":864,"steps":8,"guidance":1.0,"turbo":true,"seed":null,"warnings":[]},"error":null,"problem":{"type":"missingPlateWarning","assetId":"l1","name":"Harbour"},"predictedHeightPct":52.5,"refs":[{"role":"location","assetId":"l1","assetName":"Harbour","hasStarredImage":false}]})"},
        WriteCase{
            "Blocked",
            [] {
                // `compiled` is never set in this case and comes out as null, so its key is
                // present in a blocked preview too. `error` and `problem` are separate members and
                // can both be filled.
                PkPreview preview;
                preview.error = PkError(UnknownId{"location", "l9"});
                preview.problem = PkProblem(StaleBinding{"location"});
                // The integer is converted to the member's floating-point type, which is why the
                // text reads `7.0` and not `7`.
                preview.predicted_height_pct = 7;
                return json::to_text(preview);
            },
            R"({"compiled":null,"error":{"type":"unknownId","kind":"location","id":"l9"},"problem":{"type":"staleBinding","kind":"location"},"predictedHeightPct":7.0,"refs":[]})"},
        WriteCase{
            "StylePreset",
            [] {
                // The nested style keeps `light_logic` in snake_case inside the preview's record.
                return json::to_text(
                    PkStylePreset{"shonen_manga", "Shonen manga",
                                  StyleBible{"ink", "", "", std::nullopt, Aspect::Screen}});
            },
            R"({"id":"shonen_manga","label":"Shonen manga","style":{"medium":"ink","palette":"","light_logic":"","line":null,"aspect":"screen"}})"}),
    [](const testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::promptkit
