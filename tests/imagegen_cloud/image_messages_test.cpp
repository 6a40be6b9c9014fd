// The cloud image messages: the size rule, the body sent and the answer read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagegen_cloud/cloud_image_size.hpp"
#include "imagegen_cloud/image_messages.hpp"

namespace tolvane::imagegen::cloud {
namespace {

struct SizeCase {
    std::uint32_t width;
    std::uint32_t height;
    std::string size;
};

class CloudImageSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CloudImageSize, PicksOneOfThreeByTheRatio) {
    EXPECT_EQ(cloud_image_size(GetParam().width, GetParam().height), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Canvases, CloudImageSize,
                         ::testing::Values(SizeCase{1920, 1080, "1536x1024"},
                                           SizeCase{1024, 1024, "1024x1024"},
                                           SizeCase{1080, 1920, "1024x1536"},
                                           SizeCase{1200, 1000, "1536x1024"},  // exactly 1.2
                                           SizeCase{83, 100, "1024x1536"},     // exactly 0.83
                                           SizeCase{84, 100, "1024x1024"},
                                           SizeCase{1, 0, "1024x1024"},  // height counts as 1
                                           SizeCase{2, 0, "1536x1024"},
                                           SizeCase{0, 0, "1024x1536"}));

TEST(BuildRequestBody, WritesEveryMemberWithNullsAndAnEmptyList) {
    auto bare = build_request_body("  a cat ", std::nullopt, {}, std::nullopt);
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_EQ(*bare,
              R"({"prompt":"  a cat ","size":null,"reference_images":[],"project_id":null})");

    const std::vector<std::string> refs = {"QUJD", "RA=="};
    auto full = build_request_body("x", "1024x1536", refs, "p1");
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(*full, R"({"prompt":"x","size":"1024x1536","reference_images":["QUJD","RA=="],)"
                     R"("project_id":"p1"})");
}

struct AnswerCase {
    std::string name;
    std::string body;
    std::string bytes;  // the picture, when the answer reads
    std::string error;  // the error text's beginning, when it does not
};

class ParseImageResponse : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ParseImageResponse, ReadsThePictureOrSaysWhy) {
    auto bytes = parse_image_response(GetParam().body);
    if (GetParam().error.empty()) {
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(*bytes, GetParam().bytes);
    } else {
        ASSERT_FALSE(bytes.has_value());
        EXPECT_TRUE(bytes.error().starts_with(GetParam().error)) << bytes.error();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ParseImageResponse,
    ::testing::Values(AnswerCase{"plain", R"({"image_b64":"QUJD"})", "ABC", ""},
                      AnswerCase{"padded", R"({"image_b64":"QUI="})", "AB", ""},
                      AnswerCase{"other_members_ignored",
                                 R"({"id":7,"image_b64":"QQ==","model":"m"})", "A", ""},
                      AnswerCase{"empty_picture", R"({"image_b64":""})", "", ""},
                      AnswerCase{"empty_body", "", "", "Failed to parse image-gen response: "},
                      AnswerCase{"missing", R"({"image":"QUJD"})", "",
                                 "Failed to parse image-gen response: missing field `image_b64`"},
                      AnswerCase{"repeated", R"({"image_b64":"QUJD","image_b64":"QUJD"})", "",
                                 "Failed to parse image-gen response: duplicate field `image_b64`"},
                      AnswerCase{"missing_padding", R"({"image_b64":"QUI"})", "",
                                 "Failed to decode image bytes: "},
                      AnswerCase{"line_break", R"({"image_b64":"QUJD\nQUJD"})", "",
                                 "Failed to decode image bytes: "},
                      AnswerCase{"stray_bits", R"({"image_b64":"QUJ="})", "",
                                 "Failed to decode image bytes: the last group has stray bits"}),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
}  // namespace tolvane::imagegen::cloud
