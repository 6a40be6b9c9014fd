// Reading the parts of an upload's multipart body.

#include <gtest/gtest.h>

#include "comfyui/multipart_form.hpp"

namespace tolvane::standins::comfyui {
namespace {

// The image bytes hold "\r\n--xy\r\n", which starts like the delimiter "\r\n--xyz" but lacks the
// z, so a reader that stops at the shared prefix would cut the part short. The line break right
// before "--xyz" belongs to the delimiter, so the image keeps only the first of the two breaks at
// its end. The second part gives its name without quotes and has neither a file name nor a content
// type.
constexpr std::string_view FORM =
    "--xyz\r\n"
    "Content-Disposition: form-data; name=\"image\"; filename=\"a b.png\"\r\n"
    "Content-Type: image/png\r\n\r\n"
    "\x89PNG\r\n--xy\r\n"
    "\r\n--xyz\r\n"
    "Content-Disposition: form-data; name=type\r\n\r\n"
    "input\r\n--xyz--\r\n";

TEST(MultipartForm, ReadsFilePartsAndFieldsWithBytesThatLookLikeDelimiters) {
    auto form = parse_multipart("multipart/form-data; boundary=xyz", FORM);
    ASSERT_TRUE(form.has_value()) << form.error();
    ASSERT_EQ(form->fields.size(), 2u);
    const FormField* image = form->find("image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->filename, "a b.png");
    EXPECT_EQ(image->content_type, "image/png");
    EXPECT_EQ(image->bytes, "\x89PNG\r\n--xy\r\n");
    EXPECT_EQ(form->find("type")->bytes, "input");
    // A plain field has no file name at all, which differs from an empty one.
    EXPECT_EQ(form->find("type")->filename, std::nullopt);
    EXPECT_EQ(form->find("overwrite"), nullptr);
}

// One row of the refusal table. The name becomes the test's suffix, and PrintTo makes a failure
// print that name instead of the raw bytes of the struct.
struct BadForm {
    std::string name;
    std::string content_type;
    std::string body;
    std::string error;

    friend void PrintTo(const BadForm& form, std::ostream* out) { *out << form.name; }
};

class MultipartRefusals : public ::testing::TestWithParam<BadForm> {};

TEST_P(MultipartRefusals, MalformedFormIsRefused) {
    auto form = parse_multipart(GetParam().content_type, GetParam().body);
    ASSERT_FALSE(form.has_value());
    EXPECT_EQ(form.error(), GetParam().error);
}

// The rows go from the outside in: the content type, its boundary, the first delimiter, then the
// parts. CutShort has a complete head and a value but no closing "--b--", while PartWithoutHead
// goes from the delimiter to the value without headers or a blank line.
INSTANTIATE_TEST_SUITE_P(
    Table, MultipartRefusals,
    ::testing::Values(
        BadForm{"NotAForm", "application/json", "{}", "the body is not multipart/form-data"},
        BadForm{"NoBoundary", "multipart/form-data", "", "the content type names no boundary"},
        BadForm{"NoPart", "multipart/form-data; boundary=b", "text", "the body holds no form part"},
        BadForm{"CutShort", "multipart/form-data; boundary=b",
                "--b\r\nContent-Disposition: form-data; name=x\r\n\r\nvalue",
                "the form is cut short"},
        BadForm{"PartWithoutHead", "multipart/form-data; boundary=b", "--b\r\nvalue\r\n--b--",
                "a form part has no head"}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace tolvane::standins::comfyui
