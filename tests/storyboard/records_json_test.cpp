// The JSON the interface receives: camelCase keys in declaration order, absent
// optional fields left out (never null), every other key always written.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/shot_records.hpp"

namespace tolvane::storyboard {
namespace {

// Compares the text that json::to_text writes for shots, items, assets, categories, reference
// images and generation rows with literals, so a changed key name, key order, number format or
// default fails here. The tests fill the fields they care about and leave the rest to the struct
// defaults, which is where many of the empty strings, zeros and false values come from. bare_shot
// supplies a shot with its optionals unset, which the shot tests use as it is or extend. Where
// only a key's place matters, a test searches for a fragment that includes the neighbouring keys.
StoryboardShot bare_shot() {
    StoryboardShot shot;
    shot.id = "s1";
    shot.project_id = "p1";
    shot.file_path = "ch1.md";
    shot.start_paragraph_id = "p_a";
    shot.end_paragraph_id = "p_b";
    shot.framing = "medium";
    shot.status = "anchored";
    shot.created_at = "2025-01-01T00:00:00+00:00";
    shot.updated_at = "2025-01-01T00:00:00+00:00";
    shot.camera_height = "none";
    shot.subject_placement = "none";
    shot.subject_scale = "none";
    shot.anchor_position = "start";
    return shot;
}

TEST(RecordsJson, ShotWithoutOptionalValuesHasTwentyOneKeys) {
    const std::string text = json::to_text(bare_shot());
    EXPECT_EQ(text,
              R"({"id":"s1","projectId":"p1","filePath":"ch1.md","startParagraphId":"p_a",)"
              R"("endParagraphId":"p_b","title":"","beatDescription":"","promptText":"",)"
              R"("styleId":"","framing":"medium","status":"anchored","sortOrder":0,)"
              R"("createdAt":"2025-01-01T00:00:00+00:00","updatedAt":"2025-01-01T00:00:00+00:00",)"
              R"("promptkitMode":false,"promptkitShot":"","cameraHeight":"none",)"
              R"("subjectPlacement":"none","subjectPose":"","subjectScale":"none",)"
              R"("anchorPosition":"start"})");
    // Parsing also proves that the text is valid JSON, since nlohmann throws on malformed input
    // and that would fail the test.
    EXPECT_EQ(nlohmann::json::parse(text).size(), 21u);
}

// Set optionals must appear at their declared place among the fixed keys, not gathered at the end:
// the two ids belong between framing and status.
TEST(RecordsJson, ShotOptionalValuesKeepTheirPlaceAndZeroSplitIsPresent) {
    StoryboardShot shot = bare_shot();
    shot.subject_asset_version_id = "v1";
    shot.chosen_video_generation_id = "g2";
    shot.sort_order = 7;
    shot.promptkit_mode = true;
    // Zero is a value, not an absence: a writer that tested the number instead of whether the
    // optional is set would drop the key.
    shot.pair_split_secs = 0.0;
    const std::string text = json::to_text(shot);
    EXPECT_NE(text.find(R"("framing":"medium","subjectAssetVersionId":"v1",)"
                        R"("chosenVideoGenerationId":"g2","status":"anchored","sortOrder":7,)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("promptkitMode":true,)"), std::string::npos) << text;
    // Matching the end of the text, closing brace included, pins pairSplitSecs as the last key and
    // its zero as 0.0 rather than 0.
    EXPECT_TRUE(text.ends_with(R"("anchorPosition":"start","pairSplitSecs":0.0})")) << text;
    // An optional left unset stays out even when its neighbours are present.
    EXPECT_EQ(text.find("subjectReferenceImageId"), std::string::npos);

    // 2.125 is exact in binary (17/8), so its shortest text has just these three decimals.
    shot.pair_split_secs = 2.125;
    EXPECT_NE(json::to_text(shot).find(R"("pairSplitSecs":2.125})"), std::string::npos);
}

// The same item is written twice, first without and then with its pinned image, so the one
// difference is the referenceImageId key between assetVersionId and role.
TEST(RecordsJson, ShotItemWithAndWithoutPin) {
    StoryboardShotItem item{.id = "i1",
                            .shot_id = "s1",
                            .asset_id = "a1",
                            .asset_version_id = "v1",
                            .reference_image_id = std::nullopt,
                            .role = "item",
                            .sort_order = 0,
                            .created_at = "t",
                            .placement = "none",
                            .pose = ""};
    EXPECT_EQ(json::to_text(item),
              R"({"id":"i1","shotId":"s1","assetId":"a1","assetVersionId":"v1","role":"item",)"
              R"("sortOrder":0,"createdAt":"t","placement":"none","pose":""})");
    item.reference_image_id = "r1";
    EXPECT_NE(json::to_text(item).find(R"("assetVersionId":"v1","referenceImageId":"r1","role")"),
              std::string::npos);
}

TEST(RecordsJson, AssetWithVersionsNewestFirst) {
    AssetVersion v1{
        .id = "v1", .asset_id = "a1", .version_number = 1, .name = "Mara", .created_at = "t1"};
    // Copied before the edits, so both versions share asset, name and creation time, and the
    // literal differs only where v2 is changed below.
    AssetVersion v2 = v1;
    v2.id = "v2";
    v2.version_number = 2;
    v2.tags = {"red coat", "tall"};
    v2.lora_binding = "mara.safetensors";
    v2.supersedes_version_id = "v1";
    v2.template_enabled = true;
    // The field is a string that happens to hold JSON. It must be written as a string with escaped
    // quotes, not as a nested object.
    v2.template_fields = R"({"fields":{}})";
    v2.label = "teen";
    // The versions come out in the order of this vector: v2 stands first because it is put first
    // here. The unset category leaves no categoryId key, and the Location enumerator is written as
    // its lower-case name.
    Asset asset{.id = "a1",
                .project_id = "p1",
                .asset_type = AssetType::Location,
                .category_id = std::nullopt,
                .current_version_id = "v2",
                .versions = {v2, v1},
                .created_at = "t1",
                .updated_at = "t2"};
    // In v1 the empty tag list is still written as [], while loraBinding, supersedesVersionId and
    // templateFields, which it never sets, are missing altogether.
    EXPECT_EQ(
        json::to_text(asset),
        R"({"id":"a1","projectId":"p1","assetType":"location","currentVersionId":"v2","versions":[)"
        R"({"id":"v2","assetId":"a1","versionNumber":2,"name":"Mara","description":"",)"
        R"("visualReferencePrompt":"","shotPrompt":"","tags":["red coat","tall"],)"
        R"("loraBinding":"mara.safetensors","changeNote":"","supersedesVersionId":"v1",)"
        R"("createdAt":"t1","templateEnabled":true,"templateFields":"{\"fields\":{}}",)"
        R"("label":"teen"},)"
        R"({"id":"v1","assetId":"a1","versionNumber":1,"name":"Mara","description":"",)"
        R"("visualReferencePrompt":"","shotPrompt":"","tags":[],"changeNote":"",)"
        R"("createdAt":"t1","templateEnabled":false,"label":""}],)"
        R"("createdAt":"t1","updatedAt":"t2"})");
}

TEST(RecordsJson, UserSectionHasNoBaseKind) {
    // The negative sort order must come through as a plain -1, and is_builtin = false must still
    // be written.
    AssetCategory section{.id = "c1",
                          .project_id = "p1",
                          .label = "Props",
                          .icon_key = "shapes",
                          .base_kind = std::nullopt,
                          .is_builtin = false,
                          .sort_order = -1,
                          .asset_count = 3,
                          .created_at = "t1",
                          .updated_at = "t2"};
    EXPECT_EQ(json::to_text(section),
              R"({"id":"c1","projectId":"p1","label":"Props","iconKey":"shapes",)"
              R"("isBuiltin":false,"sortOrder":-1,"assetCount":3,"createdAt":"t1",)"
              R"("updatedAt":"t2"})");
    // Once set, the kind takes its place right after iconKey, so only this key separates the two
    // forms of a category.
    section.base_kind = "character";
    EXPECT_NE(json::to_text(section).find(R"("iconKey":"shapes","baseKind":"character",)"),
              std::string::npos);
}

TEST(RecordsJson, UploadedReferenceImage) {
    AssetReferenceImage image{.id = "r1",
                              .asset_version_id = "v1",
                              .project_id = "p1",
                              .status = "rendered",
                              .image_path = "r1.png",
                              .uploaded_by_user = true,
                              .seed_used = -1,
                              .width = 512,
                              .height = 768,
                              .file_size = 1234,
                              .source_strength = 0.7f,
                              .created_at = "t1",
                              .rendered_at = "t1",
                              .absolute_path = "/d/r1.png",
                              .backend = "cloud"};
    // source_strength is a float. Widened to double before printing, 0.7f would read
    // 0.699999988079071, so the expected 0.7 demands the shortest text for a float. The seed of -1
    // is written like any other number, and label, starred and locked show their defaults.
    EXPECT_EQ(json::to_text(image),
              R"({"id":"r1","assetVersionId":"v1","projectId":"p1","status":"rendered",)"
              R"("imagePath":"r1.png","label":"","starred":false,"locked":false,)"
              R"("uploadedByUser":true,"seedUsed":-1,"width":512,"height":768,"fileSize":1234,)"
              R"("sourceStrength":0.7,"createdAt":"t1","renderedAt":"t1",)"
              R"("absolutePath":"/d/r1.png","backend":"cloud"})");
}

TEST(RecordsJson, GenerationRowsWithNothingOptional) {
    StoryboardShotGeneration still{.id = "g1",
                                   .shot_id = "s1",
                                   .project_id = "p1",
                                   .status = "generating",
                                   .created_at = "t",
                                   .backend = "cloud"};
    // filePath, thumbPath and refsUsed are not optional, so they appear with their empty or zero
    // defaults although the row has no image yet.
    EXPECT_EQ(json::to_text(still),
              R"({"id":"g1","shotId":"s1","projectId":"p1","status":"generating","refsUsed":0,)"
              R"("createdAt":"t","backend":"cloud","filePath":"","thumbPath":""})");
    StoryboardShotVideoGeneration clip{.id = "c1",
                                       .shot_id = "s1",
                                       .project_id = "p1",
                                       .status = "rendered",
                                       .video_path = "c1.mp4",
                                       .frames = 121,
                                       .duration_secs = 121.0 / 24,
                                       .created_at = "t",
                                       .backend = "comfyui"};
    // 121 frames / 24 gives 5.041666666666667, the shortest text that reads back as the same
    // double. The 24 under fps and the true under hasAudio are struct defaults: the clip above
    // sets neither, and its duration is passed in rather than worked out by the writer.
    EXPECT_EQ(json::to_text(clip),
              R"({"id":"c1","shotId":"s1","projectId":"p1","status":"rendered",)"
              R"("videoPath":"c1.mp4","frames":121,"fps":24,"durationSecs":5.041666666666667,)"
              R"("hasAudio":true,"refsUsed":0,"createdAt":"t","backend":"comfyui",)"
              R"("videoFilePath":"","posterFilePath":""})");
}

}  // namespace
}  // namespace tolvane::storyboard
