/*
 * Pins when a stored sidecar counts as present and how a refusal is worded. read_sidecar takes a
 * file and answers its text unchanged or nothing, while absent_sidecar_reason takes the text
 * itself and answers nothing when it is acceptable, otherwise a message, with line and column
 * where parsing failed. The last part runs the check over a 16 MiB document and limits the extra
 * memory it may take.
 */
#include "project/sidecar_reader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/peak_memory.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::tiptap {
namespace {

// When present is false, the expectation is an empty optional and not an empty string.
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
        // Stops the test here when nothing was read, since the next line dereferences the
        // optional.
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, GetParam().content) << "returned unchanged";
    } else {
        EXPECT_FALSE(read);
    }
}

// A byte-order mark among white space counts as blank, and one in front of a document makes the
// sidecar absent as well. White space around a valid document is accepted and stays in the
// returned text, so the result is not a trimmed copy.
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

// A reason of nullopt means that the text is accepted.
struct ReasonCase {
    const char* name;
    std::string text;
    std::optional<std::string> reason;
};

class AbsentSidecarReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(AbsentSidecarReason, NamesWhatTheReaderRefuses) {
    EXPECT_EQ(absent_sidecar_reason(GetParam().text), GetParam().reason);
}

// Builds brackets that open and close in balance, so nested(3) is "[[[]]]" and depth is the one
// thing that can be refused. 127 levels pass; with 128 the error is at column 128, the opening
// bracket that goes too deep.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, AbsentSidecarReason,
    ::testing::Values(
        ReasonCase{"empty", "", "it is blank"},
        ReasonCase{"trimmable_only", " \n\t\uFEFF\u3000 ", "it is blank"},
        ReasonCase{"byte_order_mark", "\uFEFF{}", "it begins with a byte-order mark"},
        ReasonCase{"document", R"({"type":"doc","content":[{"type":"paragraph"}]})", std::nullopt},
        ReasonCase{"scalar", " 42 ", std::nullopt},
        ReasonCase{"same_key_in_sibling_objects", R"([{"a":1},{"a":2}])", std::nullopt},
        ReasonCase{"same_key_inside_and_outside", R"({"a":{"a":1},"b":{"a":2}})", std::nullopt},
        ReasonCase{"unbalanced", "{", "EOF while parsing an object at line 1 column 1"},
        ReasonCase{"open_list", "[", "EOF while parsing a list at line 1 column 1"},
        ReasonCase{"two_values", "{} {}", "trailing characters at line 1 column 4"},
        ReasonCase{"nul_after_document", "{}\0"s, "trailing characters at line 1 column 3"},
        ReasonCase{"list_trailing_comma", "[1,]", "trailing comma at line 1 column 4"},
        ReasonCase{"object_trailing_comma", R"({"a":1,})", "trailing comma at line 1 column 8"},
        ReasonCase{"object_ends_after_comma", R"({"a":1,)",
                   "EOF while parsing a value at line 1 column 7"},
        ReasonCase{"key_not_string", R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
        ReasonCase{"not_utf8", "{\"text\":\"\xC3\x28\"}",
                   "invalid unicode code point at line 1 column 12"},
        ReasonCase{"lone_surrogate", R"(["\uDC00"])",
                   "lone leading surrogate in hex escape at line 1 column 8"},
        ReasonCase{"control_character_in_key", "{\"a\x01\":1}",
                   "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                   "column 4"},
        ReasonCase{"number_out_of_range", "[1e999]", "number out of range at line 1 column 6"},
        ReasonCase{"broken_literal", "[tru]", "expected ident at line 1 column 5"},
        ReasonCase{"duplicate_key", R"({"type":"doc","type":"doc"})",
                   "duplicate field `type` at line 1 column 20"},
        // The position is that of the next character past white space.
        ReasonCase{"duplicate_key_before_space", "{\"a\":1,\n\"a\" :2}",
                   "duplicate field `a` at line 2 column 4"},
        ReasonCase{"duplicate_key_nested", R"({"content":[{"attrs":{"id":"x","id":"y"}}]})",
                   "duplicate field `id` at line 1 column 35"},
        ReasonCase{"duplicate_key_escaped", R"({"a":1,"\u0061":2})",
                   "duplicate field `a` at line 1 column 15"},
        ReasonCase{"duplicate_key_after_nested_object", R"({"a":{"b":1},"a":2})",
                   "duplicate field `a` at line 1 column 16"},
        ReasonCase{"deepest_nesting", nested(127), std::nullopt},
        ReasonCase{"nesting_too_deep", nested(128),
                   "recursion limit exceeded at line 1 column 128"},
        ReasonCase{"objects_nested_too_deep",
                   [] {
                       std::string text;
                       // One opening is 5 bytes, so 127 of them fill 635 columns and the brace of
                       // the 128th is column 636. The text is never closed, yet the depth is
                       // reported and not the missing end.
                       for (int i = 0; i < 128; ++i) text += R"({"a":)";
                       return text;
                   }(),
                   "recursion limit exceeded at line 1 column 636"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A large table's sidecar: one cell costs some 150 bytes of its text.
std::string table_sidecar(std::size_t min_bytes) {
    constexpr std::string_view CELL = R"({"attrs":{"colspan":1,"colwidth":null,"rowspan":1},)"
                                      R"("content":[{"type":"paragraph"}],"type":"tableCell"})";
    std::string text = R"({"content":[{"content":[)";
    text.reserve(min_bytes + 256);
    // Whole rows are added until the size is reached, so the text ends up somewhat longer than
    // min_bytes.
    while (text.size() < min_bytes) {
        text += R"({"content":[)";
        // The last of the 100 cells gets no comma, because a list that ends in one is refused as
        // JSON.
        for (int cell = 0; cell < 100; ++cell) (text += CELL) += cell < 99 ? "," : "";
        text += R"(],"type":"tableRow"},)";
    }
    // Drops the comma after the last row. This relies on at least one row having been added, so
    // min_bytes must exceed the 24 bytes of the opening; otherwise the opening bracket would be
    // removed.
    text.pop_back();
    text += R"(],"type":"table"}],"type":"doc"})";
    return text;
}

// A save checks the sidecar it stores, and a read the one it finds: the check
// must not hold the document as a value, which takes some ten times its text.
TEST(AbsentSidecarReason, ChecksALargeSidecarInAFractionOfItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::size_t SIDECAR_BYTES = 16 * 1024 * 1024;
    // Built before the measurement starts, so that the document itself does not count as growth.
    const std::string sidecar = table_sidecar(SIDECAR_BYTES);
    // Starts with a text that is not the expected result, so the test cannot pass unless the check
    // has run and assigned nullopt.
    std::optional<std::string> reason = "(not checked)";
    const long long growth =
        testing::peak_resident_growth([&] { reason = absent_sidecar_reason(sidecar); });
    EXPECT_EQ(reason, std::nullopt);
    RecordProperty("peak_growth_kib", std::to_string(growth / 1024));
    // The limit is 1 MiB for a 16 MiB document. Even one copy of the text would break it.
    EXPECT_LT(growth, static_cast<long long>(SIDECAR_BYTES / 16)) << growth / 1024 << " KiB";
}

TEST(ReadSidecar, MissingFileIsAbsent) {
    testing::TempDir dir;
    EXPECT_FALSE(read_sidecar(dir / "none.json"));
    // The path exists here but cannot be read as a file, and the answer is the same as for a
    // missing one.
    EXPECT_FALSE(read_sidecar(dir.path())) << "a folder is no sidecar";
}

}  // namespace
}  // namespace tolvane::project::tiptap
