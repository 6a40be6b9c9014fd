#include "project/sidecar_reader.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/temp_dir.hpp"

namespace tolvane::project::tiptap {
namespace {

struct SidecarCase {
    const char* name;
    std::string content;
    bool present;
};

class ReadSidecar : public ::testing::TestWithParam<SidecarCase> {};

TEST_P(ReadSidecar, PresentOnlyWhenItHoldsJson) {
    testing::TempDir dir;
    testing::write_file(dir / "s.json", GetParam().content);
    const std::optional<std::string> read = read_sidecar(dir / "s.json");
    if (GetParam().present) {
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, GetParam().content) << "returned unchanged";
    } else {
        EXPECT_FALSE(read);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSidecar,
    ::testing::Values(SidecarCase{"empty", "", false},
                      SidecarCase{"white_space_and_byte_order_marks", " \n\t\uFEFF\u00A0\u3000 ",
                                  false},
                      SidecarCase{"unbalanced", "{", false},
                      SidecarCase{"two_values", "{} {}", false},
                      SidecarCase{"leading_byte_order_mark", "\uFEFF{\"type\":\"doc\"}", false},
                      SidecarCase{"not_utf8", "{\"text\":\"\xC3\x28\"}", false},
                      // U+0085 is not trimmable, and it is not JSON either.
                      SidecarCase{"next_line_only", "\u0085", false},
                      SidecarCase{"document", "{\"type\":\"doc\",\"content\":[]}", true},
                      SidecarCase{"surrounding_white_space_kept", "\n {\"type\":\"doc\"} \n", true},
                      SidecarCase{"empty_array", "[]", true}, SidecarCase{"number", "42", true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReadSidecar, MissingFileIsAbsent) {
    testing::TempDir dir;
    EXPECT_FALSE(read_sidecar(dir / "none.json"));
    EXPECT_FALSE(read_sidecar(dir.path())) << "a folder is no sidecar";
}

}  // namespace
}  // namespace tolvane::project::tiptap
