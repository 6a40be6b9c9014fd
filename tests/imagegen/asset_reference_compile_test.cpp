// Compiling a version's reference sheet for a render: the sheet of each
// asset type, and every sentence that tells the user what to fill in first,
// in the order they are checked.

#include "imagegen/asset_reference_compile.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "promptkit/style_bible_store.hpp"
#include "reference_images_fixture.hpp"

namespace tolvane::imagegen {
namespace {

// Goes into the database through save_style(). Tests that leave that call out run against a
// project with no style bible.
const promptkit::StyleBible STYLE = {
    .medium = "ink wash", .palette = "indigo", .light_logic = "one lamp"};

// Works through the database. A test first stores the version's payload and, where wanted, the
// style bible, then compile() reads both back, so anything stored after that call has no effect on
// its result.
class AssetReferenceCompile : public ReferenceImagesTest {
protected:
    // The first version of a new asset of `type`, with `payload` as its structured data.
    std::string structured_version(storyboard::AssetType type, std::optional<std::string> payload,
                                   std::string_view name = "Hall") {
        const std::string version = new_version(name, type);
        auto connection = db();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so can't be used in a function that returns a string.
        EXPECT_TRUE(connection.execute(
            "UPDATE asset_versions SET promptkit_json = ?1 WHERE id = ?2", payload, version));
        return version;
    }
    // A failed ASSERT leaves only this helper. The calling test carries on and then fails on its
    // own checks.
    void save_style() { ASSERT_TRUE(promptkit::save_style_bible(id, STYLE, clock)); }
    Result<promptkit::Compiled> compile(std::string_view version) {
        auto connection = db();
        return compile_asset_reference_for_render(connection, id, version);
    }
    // A success comes back as the word "compiled", so a test that expects an error fails with a
    // readable mismatch and error() is never called on a result that has none.
    std::string failure(std::string_view version) {
        auto compiled = compile(version);
        return compiled ? "compiled" : compiled.error().display();
    }
};

TEST_F(AssetReferenceCompile, EachAssetTypeCompilesItsOwnSheetWithoutAReferenceChain) {
    save_style();
    const std::string character = structured_version(
        storyboard::AssetType::Character, R"({"name":" ","garments":["a red cap"]})", "Rowan");
    const std::string location =
        structured_version(storyboard::AssetType::Location, R"({"terrain_noun":"a hall"})");

    // The payload's name is a single space and the version is called Rowan, so the prompt has to
    // end in ", Rowan, a red cap". Had the blank been used as given, the name would be missing
    // there.
    const auto sheet = storyboard::value_of(compile(character));
    // A blank payload name stands for the version's.
    EXPECT_TRUE(sheet.prompt.ends_with(", Rowan, a red cap")) << sheet.prompt;
    EXPECT_EQ(sheet.width, 1536U);
    EXPECT_TRUE(sheet.refs.empty());

    const auto plate = storyboard::value_of(compile(location));
    EXPECT_NE(plate.prompt.find("a hall"), std::string::npos) << plate.prompt;
    EXPECT_TRUE(plate.refs.empty());
    // Guards against both asset types being compiled through the same sheet.
    EXPECT_NE(plate.prompt, sheet.prompt);
}

// A payload of nullopt and a payload of blanks are separate inputs that must end in the same
// sentence. `style` says whether the style bible is saved before compiling.
struct RefusalCase {
    std::string name;
    std::optional<std::string> payload;
    bool style;
    std::string error;
};

class CompileRefusal : public AssetReferenceCompile,
                       public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CompileRefusal, TellsWhatIsMissing) {
    if (GetParam().style) save_style();
    const std::string version =
        structured_version(storyboard::AssetType::Character, GetParam().payload, "Rowan");
    // Compares the whole displayed text, the kind's prefix included, so a changed word in a
    // sentence shown to the user fails here.
    EXPECT_EQ(failure(version), GetParam().error);
}

const std::string NO_DATA =
    "Invalid input: this asset version has no structured data yet — fill in the Structured form "
    "before generating its reference image";

// The second case lacks both payload and style and must still report the payload, which fixes the
// order of the two checks. The last two cases have a style, so the fault left to report is the
// payload's own: text that doesn't parse, then valid JSON with a name but no `garments`.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileRefusal,
    ::testing::Values(
        // The payload is checked before the style bible.
        RefusalCase{"blank_payload_with_a_style", "  ", true, NO_DATA},
        RefusalCase{"no_payload_without_a_style", std::nullopt, false, NO_DATA},
        RefusalCase{"no_style_bible", R"({"garments":["a red cap"]})", false,
                    "Invalid input: this project has no style bible yet — set one in Storyboard → "
                    "Style bible before compiling a reference image"},
        RefusalCase{"unreadable_payload", "nope", true,
                    "Invalid input: this asset's structured data could not be read: expected "
                    "ident at line 1 column 2"},
        RefusalCase{"compiler_finding", R"({"name":"Rowan"})", true,
                    "Invalid input: Character is missing required field `garments`"}),
    CaseName{});

TEST_F(AssetReferenceCompile, AnUnknownVersionIsNotFoundInTheDatabase) {
    // With the style bible in place, the missing version is the only thing left that can fail.
    save_style();
    EXPECT_EQ(failure("no-such-version"), "Database error: Query returned no rows");
}

}  // namespace
}  // namespace tolvane::imagegen
