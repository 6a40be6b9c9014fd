// Reading the storyboard and image routes' bodies and queries: optional and
// defaulted members, nested records, the integer ranges, and what refuses a
// whole body.

#include <gtest/gtest.h>

#include <functional>

#include "mcp_socket/query_string.hpp"
#include "mcp_socket/request_records.hpp"
#include "mcp_wire/records/asset_records.hpp"
#include "mcp_wire/records/image_records.hpp"
#include "mcp_wire/records/shot_records.hpp"

namespace tolvane::mcp_socket {
namespace {

// Checks body decoding without a bridge or a project: the text is wrapped in a request and handed
// straight to decode_body. Each case is a closure returning true when its rule holds, built by
// refused or decodes on top of decoded, and a single parameterised test runs them all. The reason
// for a refusal is dropped, so a case says only whether a body was refused, not why. Queries go
// through decode_query in a test of their own.
template <class T>
std::optional<T> decoded(std::string body) {
    BridgeRequest request;
    // The type is set to JSON so that a refusal comes from the body and not from how it was
    // labelled.
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
    auto record = decode_body<T>(request);
    if (!record) return std::nullopt;
    return std::move(*record);
}

// The name also becomes the GoogleTest name, so it may hold only letters, digits and underscores
// and must be unique in the suite.
struct RecordCase {
    std::string name;
    // The body refused, or decoded with what the case checks of the record.
    std::function<bool()> holds;
};

class StoryboardRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(StoryboardRecords, DecodeAsTheRulesSay) {
    EXPECT_TRUE(GetParam().holds()) << GetParam().name;
}

// The record type can't be deduced from a string, so callers must name it. The body is captured by
// copy because the closure runs long after this call has returned.
template <class T>
std::function<bool()> refused(std::string body) {
    return [body] { return !decoded<T>(body).has_value(); };
}

// The check runs only on a decoded record; a refused body makes the case false before the empty
// optional is read.
template <class T>
std::function<bool()> decodes(std::string body, std::function<bool(const T&)> check) {
    return [body, check] {
        auto record = decoded<T>(body);
        return record.has_value() && check(*record);
    };
}

using wire::DeleteAssetParams;
using wire::GenerateAssetReferenceParams;
using wire::GenerateShotImageParams;
using wire::UpsertAssetParams;
using wire::UpsertShotParams;

// Ends in a comma, so each case adds one last member and the closing brace.
const std::string SHOT_IMAGE = R"({"project_id":"p","shot_id":"s","prompt":"x",)";

// Absent, null and empty are kept apart: a null clear counts as absent, but a null flag inside
// clear refuses the body. Integers are tested at their edges: width takes 4294967295 and refuses
// one more, seed takes 9223372036854775807 and refuses one more. A width of 1024.0 is refused
// although its value is whole, because it is written as a fraction. One bad element, such as the
// number in tags, refuses the whole body.
INSTANTIATE_TEST_SUITE_P(
    Bodies, StoryboardRecords,
    ::testing::Values(
        RecordCase{"upsert_shot_with_only_the_project",
                   decodes<UpsertShotParams>(R"({"project_id":"p"})",
                                             [](const auto& r) {
                                                 // Only the project is required here, so a record
                                                 // with nothing to change still decodes; judging that
                                                 // is not the decoder's task.
                                                 return !r.shot_id && !r.clear && !r.items;
                                             })},
        RecordCase{"empty_clear_sets_nothing",
                   decodes<UpsertShotParams>(R"({"project_id":"p","clear":{}})",
                                             [](const auto& r) {
                                                 // An empty object is present but asks for nothing:
                                                 // the flags left out are false, not errors.
                                                 return r.clear && !r.clear->subject &&
                                                        !r.clear->location_image;
                                             })},
        RecordCase{"null_clear_is_absent",
                   decodes<UpsertShotParams>(R"({"project_id":"p","clear":null})",
                                             [](const auto& r) { return !r.clear; })},
        RecordCase{"null_clear_flag_refused",
                   refused<UpsertShotParams>(R"({"project_id":"p","clear":{"subject":null}})")},
        RecordCase{
            "empty_items_kept_apart_from_absent",
            decodes<UpsertShotParams>(R"({"project_id":"p","items":[]})",
                                      [](const auto& r) { return r.items && r.items->empty(); })},
        RecordCase{"item_without_asset_refused",
                   refused<UpsertShotParams>(R"({"project_id":"p","items":[{"role":"item"}]})")},
        RecordCase{"snapshot_without_label_is_empty",
                   decodes<UpsertAssetParams>(R"({"project_id":"p","snapshot":{}})",
                                              [](const auto& r) {
                                                  // A snapshot may leave out its label and gets an
                                                  // empty one, whereas version_label in the next case
                                                  // must have its label.
                                                  return r.snapshot && r.snapshot->label.empty();
                                              })},
        RecordCase{
            "version_label_without_label_refused",
            refused<UpsertAssetParams>(R"({"project_id":"p","version_label":{"version_id":"v"}})")},
        RecordCase{"tag_that_is_a_number_refused",
                   refused<UpsertAssetParams>(R"({"project_id":"p","tags":["a",1]})")},
        RecordCase{"unknown_key_skipped",
                   decodes<UpsertAssetParams>(R"({"project_id":"p","is_cover":true})",
                                              [](const auto& r) { return r.project_id == "p"; })},
        RecordCase{"fractional_width_refused",
                   refused<GenerateShotImageParams>(SHOT_IMAGE + R"("width":1024.0})")},
        RecordCase{"negative_width_refused",
                   refused<GenerateShotImageParams>(SHOT_IMAGE + R"("width":-1})")},
        RecordCase{"width_past_32_bits_refused",
                   refused<GenerateShotImageParams>(SHOT_IMAGE + R"("width":4294967296})")},
        RecordCase{
            "widest_width_decodes",
            decodes<GenerateShotImageParams>(SHOT_IMAGE + R"("width":4294967295})",
                                             [](const auto& r) { return r.width == 4294967295u; })},
        RecordCase{"largest_seed_decodes",
                   decodes<GenerateAssetReferenceParams>(
                       R"({"project_id":"p","asset_version_id":"v","seed":9223372036854775807})",
                       [](const auto& r) { return r.seed == INT64_MAX; })},
        RecordCase{"seed_past_64_bits_refused",
                   refused<GenerateAssetReferenceParams>(
                       R"({"project_id":"p","asset_version_id":"v","seed":9223372036854775808})")},
        RecordCase{"delete_asset_without_asset_refused",
                   refused<DeleteAssetParams>(R"({"project_id":"p","version_id":"v"})")}),
    [](const auto& param_info) { return param_info.param.name; });

// The decoder keeps both file_path and shot_id when both are sent and doesn't choose between them.
// For flags it takes the word true but refuses 1 and yes, so a mistyped flag is an error rather
// than being quietly read as false.
TEST(StoryboardQueries, KeepBothSelectorsAndTakeOnlyTrueOrFalse) {
    const auto both = decode_query<wire::ListShotsParams>("project_id=p&file_path=a.md&shot_id=s");
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->file_path, "a.md");
    EXPECT_EQ(both->shot_id, "s");
    EXPECT_FALSE(decode_query<wire::ListShotsParams>("project_id=p&include_generations=1"));
    EXPECT_FALSE(decode_query<wire::ListAssetsParams>("project_id=p&include_reference_images=yes"));
    EXPECT_EQ(decode_query<wire::ListAssetsParams>("project_id=p&include_reference_images=true")
                  ->include_reference_images,
              true);
}

}  // namespace
}  // namespace tolvane::mcp_socket
