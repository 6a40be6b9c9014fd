// Decoding of the request records from the `input` argument, as the
// dispatcher hands it over (a parsed value): by key or by position, with the
// reader's exact error texts. A decoded record is shown re-encoded, so a row
// states every field's value.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/shot_inputs.hpp"

namespace tolvane::storyboard {
namespace {

using Decode = std::function<std::string(const nlohmann::json&)>;

// Binds one record type to a function from a JSON value to text, so rows for different record
// types fit in one Case. The function decodes and then encodes the record again; a field that was
// dropped, defaulted or put in the wrong place therefore shows in the compared text.
template <class T>
Decode decoder() {
    return [](const nlohmann::json& value) {
        auto record = json::from_value<T>(value);
        // The "error: " prefix keeps a reader's message from passing for a record's text.
        return record ? json::to_text(*record) : "error: " + record.error().display();
    };
}

// The input is JSON text that the test parses; expected is either the whole re-encoded record or
// "error: " and the exact message. Unset fields are written out as null, so adding a field to a
// record changes the expected text of its successful rows.
struct Case {
    std::string name;
    Decode decode;
    std::string input;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// struct that has no stream operator is shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class InputDecoding : public ::testing::TestWithParam<Case> {};

// GoogleTest puts this text in the test's name, so a row's name must be unique within its suite
// and made of letters, digits and underscores, without spaces or dashes.
std::string case_name(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

TEST_P(InputDecoding, GivesTheRecordOrTheReaderText) {
    const Case& c = GetParam();
    // Here json is the program's own namespace, whose parse returns a result instead of throwing
    // as nlohmann's does.
    auto value = json::parse(c.input);
    // A row with malformed JSON stops here, so a mismatch below is about decoding into the record
    // and not about syntax.
    ASSERT_TRUE(value) << value.error().display();
    EXPECT_EQ(c.decode(*value), c.expected);
}

// In this file these names mean decoders: create_shot here turns JSON into text and stores
// nothing, unlike the function of the same name that the concurrency test calls.
const auto create_shot = decoder<CreateStoryboardShotInput>();
const auto update_shot = decoder<UpdateStoryboardShotInput>();
// The four flags are plain booleans that become false when their key is absent. A null is refused,
// not read as absent: "subject":null is an error, while leaving subject out gives false.
const auto clear_bindings = decoder<ClearStoryboardShotBindingsInput>();
const auto update_item = decoder<UpdateStoryboardShotItemInput>();
// Texts left out become empty strings and tags an empty list, while categoryId and loraBinding
// become null. A field with such an empty default does not take null in its place: a null
// description is an error.
const auto create_asset = decoder<CreateAssetInput>();
const auto update_asset = decoder<UpdateAssetInput>();
// A text left out comes back as "", so the decoded record cannot tell a shotPrompt that was not
// sent from one sent empty.
const auto update_version = decoder<UpdateAssetVersionInput>();
const auto snapshot = decoder<SnapshotAssetVersionInput>();
const auto label = decoder<UpdateAssetVersionLabelInput>();
const auto delete_version = decoder<DeleteAssetVersionInput>();
// Neither "true" nor 1 counts as a boolean; the reader converts no string or number to this flag.
const auto template_state = decoder<UpdateAssetVersionTemplateStateInput>();
const auto create_section = decoder<CreateAssetCategoryInput>();
const auto update_section = decoder<UpdateAssetCategoryInput>();
// A bad element inside orderedIds is reported without its position: ["a",1] names only the integer
// 1 and the string it expected.
const auto reorder = decoder<ReorderAssetCategoriesInput>();
const auto generate_reference = decoder<GenerateAssetReferenceInput>();
// Unlike the flags of the clear request, starred and locked are null when left out, so the record
// keeps "not given" apart from false.
const auto update_reference = decoder<UpdateAssetReferenceImageInput>();
const auto upload_reference = decoder<UploadAssetReferenceImageInput>();
// Here useSubjectReference is null when left out, whereas useStarredAsReference in the reference
// request becomes false.
const auto shot_image = decoder<GenerateShotImageInput>();
const auto shot_video = decoder<GenerateShotVideoInput>();

// Four required strings and five optional fields make the nine elements that the length errors
// name. The object row and the array row share this text, so both forms must decode to the same
// record.
const std::string CREATE_SHOT_MINIMAL =
    R"({"projectId":"p","filePath":"f","startParagraphId":"a","endParagraphId":"b",)"
    R"("beatDescription":null,"framing":null,"styleAssetVersionId":null,)"
    R"("subjectAssetVersionId":null,"anchorPosition":null})";

// The object form skips keys it does not know, so project_id leaves projectId missing. Values are
// checked as the keys are read and absences only afterwards: framing 5 is reported although
// projectId is missing too. Among absent fields the first in field order is named, projectId
// before filePath. In the array form the position selects the field, and optional fields at the
// end may be left off: four elements are enough, while with three nothing stands at index 3, hence
// length 3. More than nine elements is an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Shots, InputDecoding,
    ::testing::Values(
        Case{"CreateRequiredOnly", create_shot,
             R"({"projectId":"p","filePath":"f","startParagraphId":"a","endParagraphId":"b"})",
             CREATE_SHOT_MINIMAL},
        Case{"CreateNullIsUnsetEmptyIsKept", create_shot,
             R"({"projectId":"p","filePath":"f","startParagraphId":"a","endParagraphId":"b",)"
             R"("framing":"","beatDescription":null,"anchorPosition":"middle"})",
             R"({"projectId":"p","filePath":"f","startParagraphId":"a","endParagraphId":"b",)"
             R"("beatDescription":null,"framing":"","styleAssetVersionId":null,)"
             R"("subjectAssetVersionId":null,"anchorPosition":"middle"})"},
        Case{"CreateSnakeCaseKeysAreSkipped", create_shot,
             R"({"project_id":"p","file_path":"f","status":"x","sortOrder":3})",
             "error: missing field `projectId`"},
        Case{"CreateFirstMissingInFieldOrder", create_shot,
             R"({"startParagraphId":"a","endParagraphId":"b"})",
             "error: missing field `projectId`"},
        Case{"CreateTypeErrorBeforeMissingField", create_shot,
             R"({"startParagraphId":"a","endParagraphId":"b","framing":5})",
             "error: invalid type: integer `5`, expected a string"},
        Case{"CreateArrayOfFour", create_shot, R"(["p","f","a","b"])", CREATE_SHOT_MINIMAL},
        Case{"CreateArrayOfThree", create_shot, R"(["p","f","a"])",
             "error: invalid length 3, expected struct CreateStoryboardShotInput with 9 "
             "elements"},
        Case{"CreateEmptyArray", create_shot, "[]",
             "error: invalid length 0, expected struct CreateStoryboardShotInput with 9 "
             "elements"},
        Case{"CreateArrayOfTen", create_shot, R"(["p","f","a","b","","","","","",""])",
             "error: invalid length 10, expected fewer elements in array"},
        Case{"UpdateString", update_shot, R"("p")",
             "error: invalid type: string \"p\", expected struct UpdateStoryboardShotInput"},
        Case{"UpdateArrayNullThenBeat", update_shot, R"(["p","s",null,"beat"])",
             R"({"projectId":"p","shotId":"s","title":null,"beatDescription":"beat",)"
             R"("promptText":null,"styleId":null,"framing":null,"cameraHeight":null,)"
             R"("subjectPlacement":null,"subjectPose":null,"subjectScale":null,)"
             R"("styleAssetVersionId":null,"subjectAssetVersionId":null,)"
             R"("subjectReferenceImageId":null,"locationAssetVersionId":null,)"
             R"("locationReferenceImageId":null,"chosenGenerationId":null,)"
             R"("anchorPosition":null})"},
        Case{"UpdateShotIdNumber", update_shot, R"({"projectId":"p","shotId":7})",
             "error: invalid type: integer `7`, expected a string"},
        Case{"ClearFlagsDefaultFalse", clear_bindings, R"({"projectId":"p","shotId":"s"})",
             R"({"projectId":"p","shotId":"s","subject":false,"subjectImage":false,)"
             R"("location":false,"locationImage":false})"},
        Case{"ClearNullFlagRefused", clear_bindings,
             R"({"projectId":"p","shotId":"s","subject":null})",
             "error: invalid type: null, expected a boolean"},
        Case{"ClearStringFlagRefused", clear_bindings,
             R"({"projectId":"p","shotId":"s","subject":"true"})",
             "error: invalid type: string \"true\", expected a boolean"},
        Case{"ItemVersionAndPin", update_item,
             R"({"projectId":"p","itemId":"i","assetVersionId":"v","referenceImageId":"r"})",
             R"({"projectId":"p","itemId":"i","assetVersionId":"v","referenceImageId":"r",)"
             R"("placement":null,"pose":null})"}),
    case_name);

// Keys are read in sorted order, not field order: with projectId 1 and name 2 both wrong, name
// comes first and its 2 is reported. The length in a too-short array's error is the index of the
// first required field without an element, not the array's size: in ["p","item"] categoryId at
// index 2 may be absent but name at index 3 may not, so it says 3. An asset type is a string or an
// object with that one key and null, so {"character":null} reads as character; matching is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Assets, InputDecoding,
    ::testing::Values(
        Case{"CreateEmptyObject", create_asset, "{}", "error: missing field `projectId`"},
        Case{"CreateWithoutName", create_asset, R"({"projectId":"p","assetType":"item"})",
             "error: missing field `name`"},
        Case{"CreateDefaults", create_asset,
             R"({"projectId":"p","assetType":{"character":null},"name":"Mara"})",
             R"({"projectId":"p","assetType":"character","categoryId":null,"name":"Mara",)"
             R"("description":"","visualReferencePrompt":"","shotPrompt":"","tags":[],)"
             R"("loraBinding":null})"},
        Case{"CreateNullDescriptionRefused", create_asset,
             R"({"projectId":"p","assetType":"item","name":"x","description":null})",
             "error: invalid type: null, expected a string"},
        Case{"CreateTagsString", create_asset,
             R"({"projectId":"p","assetType":"item","name":"x","tags":"a"})",
             "error: invalid type: string \"a\", expected a sequence"},
        Case{"CreateTagsKeepOrder", create_asset,
             R"({"projectId":"p","assetType":"item","name":"x","tags":["b","a"]})",
             R"({"projectId":"p","assetType":"item","categoryId":null,"name":"x",)"
             R"("description":"","visualReferencePrompt":"","shotPrompt":"","tags":["b","a"],)"
             R"("loraBinding":null})"},
        Case{"CreateCapitalisedType", create_asset,
             R"({"projectId":"p","assetType":"Character","name":"x"})",
             "error: unknown variant `Character`, expected one of `character`, `location`, "
             "`item`"},
        Case{"CreateStyleType", create_asset, R"({"projectId":"p","assetType":"style","name":"x"})",
             "error: unknown variant `style`, expected one of `character`, `location`, `item`"},
        Case{"CreateSmallerKeyReportedFirst", create_asset,
             R"({"projectId":1,"assetType":"item","name":2})",
             "error: invalid type: integer `2`, expected a string"},
        Case{"CreateArrayOfTwo", create_asset, R"(["p","item"])",
             "error: invalid length 3, expected struct CreateAssetInput with 9 elements"},
        Case{"CreateArrayOfFour", create_asset, R"(["p","item",null,"x"])",
             R"({"projectId":"p","assetType":"item","categoryId":null,"name":"x",)"
             R"("description":"","visualReferencePrompt":"","shotPrompt":"","tags":[],)"
             R"("loraBinding":null})"},
        Case{"UpdateNullCurrentVersion", update_asset,
             R"({"projectId":"p","assetId":"a","currentVersionId":null})",
             R"({"projectId":"p","assetId":"a","currentVersionId":null})"},
        Case{"UpdateArrayOfOne", update_asset, R"(["p"])",
             "error: invalid length 1, expected struct UpdateAssetInput with 3 elements"},
        Case{"UpdateVersionWithoutShotPrompt", update_version,
             R"({"projectId":"p","assetId":"a","versionId":"v","name":"n"})",
             R"({"projectId":"p","assetId":"a","versionId":"v","name":"n","description":"",)"
             R"("visualReferencePrompt":"","shotPrompt":"","tags":[],"loraBinding":null,)"
             R"("changeNote":""})"},
        Case{"SnapshotWithoutLabel", snapshot, R"({"projectId":"p","assetId":"a"})",
             R"({"projectId":"p","assetId":"a","label":""})"},
        Case{"LabelRequired", label, R"({"projectId":"p","versionId":"v"})",
             "error: missing field `label`"},
        Case{"DeleteVersionNull", delete_version, "null",
             "error: invalid type: null, expected struct DeleteAssetVersionInput"},
        Case{"TemplateEnabledString", template_state,
             R"({"projectId":"p","versionId":"v","templateEnabled":"true"})",
             "error: invalid type: string \"true\", expected a boolean"},
        Case{"TemplateEnabledNumber", template_state,
             R"({"projectId":"p","versionId":"v","templateEnabled":1})",
             "error: invalid type: integer `1`, expected a boolean"}),
    case_name);

// Decoding leaves the text as it came: " Props " keeps its spaces, so any trimming has to happen
// after it. A wrong value for the whole request names the record, as 5 does with struct
// ReorderAssetCategoriesInput, whereas a wrong value inside the list names the element type, a
// string.
INSTANTIATE_TEST_SUITE_P(
    Sections, InputDecoding,
    ::testing::Values(
        Case{"CreateWithoutIcon", create_section, R"({"projectId":"p","label":" Props "})",
             R"({"projectId":"p","label":" Props ","iconKey":null})"},
        Case{"CreateArrayOfOne", create_section, R"(["p"])",
             "error: invalid length 1, expected struct CreateAssetCategoryInput with 3 "
             "elements"},
        Case{"UpdateMissingProjectFirst", update_section, R"({"label":"x"})",
             "error: missing field `projectId`"},
        Case{"ReorderIdsRequired", reorder, R"({"projectId":"p"})",
             "error: missing field `orderedIds`"},
        Case{"ReorderNumberInList", reorder, R"({"projectId":"p","orderedIds":["a",1]})",
             "error: invalid type: integer `1`, expected a string"},
        Case{"ReorderNumber", reorder, "5",
             "error: invalid type: integer `5`, expected struct ReorderAssetCategoriesInput"}),
    case_name);

// The fields beyond the two ids are null except useStarredAsReference, a plain boolean that
// defaults to false; for the same reason the suite below expects an explicit null there to be
// refused.
const std::string REFERENCE_MINIMAL =
    R"({"projectId":"p","assetVersionId":"v","promptOverride":null,"seed":null,"width":null,)"
    R"("height":null,"numSteps":null,"guidanceScale":null,"styleLora":null,)"
    R"("styleLoraStrength":null,"subjectLora":null,"subjectLoraStrength":null,)"
    R"("loraStrength":null,"quality":null,"useStarredAsReference":false,)"
    R"("sourceStrength":null,"label":null,"promptkit":null})";

// Numbers are checked by kind and by range. The seed is a signed 64-bit integer, so -1 passes and
// 1.5 is an invalid type; width is unsigned 32-bit, so -1 and 4294967296, one above the largest
// value it holds, are invalid values. An integer is accepted for a floating-point field and comes
// back as one: guidanceScale 3 is shown as 3.0. An array longer than its record reports its full
// size: eighteen elements against the seventeen fields of the shot image request, six against five
// in the reference update.
INSTANTIATE_TEST_SUITE_P(
    Generation, InputDecoding,
    ::testing::Values(
        Case{"ReferenceMinimal", generate_reference, R"({"projectId":"p","assetVersionId":"v"})",
             REFERENCE_MINIMAL},
        Case{"ReferenceNullStarredFlagRefused", generate_reference,
             R"({"projectId":"p","assetVersionId":"v","useStarredAsReference":null})",
             "error: invalid type: null, expected a boolean"},
        Case{"ReferenceNegativeSeed", generate_reference,
             R"({"projectId":"p","assetVersionId":"v","seed":-1,"guidanceScale":3,)"
             R"("quality":"final"})",
             R"({"projectId":"p","assetVersionId":"v","promptOverride":null,"seed":-1,)"
             R"("width":null,"height":null,"numSteps":null,"guidanceScale":3.0,)"
             R"("styleLora":null,"styleLoraStrength":null,"subjectLora":null,)"
             R"("subjectLoraStrength":null,"loraStrength":null,"quality":"final",)"
             R"("useStarredAsReference":false,"sourceStrength":null,"label":null,)"
             R"("promptkit":null})"},
        Case{"ReferenceFractionalSeed", generate_reference,
             R"({"projectId":"p","assetVersionId":"v","seed":1.5})",
             "error: invalid type: floating point `1.5`, expected i64"},
        Case{"ReferenceNegativeWidth", generate_reference,
             R"({"projectId":"p","assetVersionId":"v","width":-1})",
             "error: invalid value: integer `-1`, expected u32"},
        Case{"ReferenceWideWidth", generate_reference,
             R"({"projectId":"p","assetVersionId":"v","width":4294967296})",
             "error: invalid value: integer `4294967296`, expected u32"},
        Case{"ReferenceQualityCase", generate_reference,
             R"({"projectId":"p","assetVersionId":"v","quality":"Final"})",
             "error: unknown variant `Final`, expected `draft` or `final`"},
        Case{"UpdateReferenceArrayOfTwo", update_reference, R"(["p","i"])",
             R"({"projectId":"p","imageId":"i","starred":null,"locked":null,"label":null})"},
        Case{"UpdateReferenceArrayOfOne", update_reference, R"(["p"])",
             "error: invalid length 1, expected struct UpdateAssetReferenceImageInput with 5 "
             "elements"},
        Case{"UpdateReferenceArrayOfSix", update_reference, R"(["p","i",null,null,null,null])",
             "error: invalid length 6, expected fewer elements in array"},
        Case{"UpdateReferenceLockedNumber", update_reference,
             R"({"projectId":"p","imageId":"i","locked":1})",
             "error: invalid type: integer `1`, expected a boolean"},
        Case{"UploadWithoutSourcePath", upload_reference,
             R"({"projectId":"p","assetVersionId":"v"})", "error: missing field `sourcePath`"},
        Case{"UploadString", upload_reference, R"("x")",
             "error: invalid type: string \"x\", expected struct UploadAssetReferenceImageInput"},
        Case{"ShotImageNullQuality", shot_image,
             R"({"projectId":"p","shotId":"s","prompt":"x","quality":null,"unknown":[1]})",
             R"({"projectId":"p","shotId":"s","prompt":"x","seed":null,"width":null,)"
             R"("height":null,"numSteps":null,"guidanceScale":null,"styleLora":null,)"
             R"("styleLoraStrength":null,"loraStrength":null,"quality":null,)"
             R"("useSubjectReference":null,"sourceStrength":null,"subjectRefOnly":null,)"
             R"("upscaleRefs":null,"promptkit":null})"},
        Case{"ShotImageArrayOfEighteen", shot_image,
             R"(["p","s","x",null,null,null,null,null,null,null,null,null,null,null,null,null,)"
             R"(null,null])",
             "error: invalid length 18, expected fewer elements in array"},
        Case{"ShotVideoArrayOfThree", shot_video, R"(["p","s","x"])",
             R"({"projectId":"p","shotId":"s","prompt":"x","firstFrameGenerationId":null,)"
             R"("lastFrameGenerationId":null,"textOnly":null,"durationSecs":null,"seed":null,)"
             R"("quality":null,"workflowId":null,"useReferences":null})"},
        Case{"ShotVideoNumber", shot_video, "1",
             "error: invalid type: integer `1`, expected struct GenerateShotVideoInput"}),
    case_name);

}  // namespace
}  // namespace tolvane::storyboard
