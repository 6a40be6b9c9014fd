// The cloud reply's text out of its body, and the renumbering of source
// header lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "chat/reply_text.hpp"

namespace tolvane::chat {
namespace {

// The result whenever no text could be read from the body, be it empty, not JSON, or JSON with an
// empty list of choices.
constexpr std::string_view NO_REPLY_SENTENCE =
    "I apologize, but I couldn't generate a response. Please make sure the LLM server is running.";

// The views point at string literals, which live as long as the program, so the cases can be
// copied freely.
struct BodyCase {
    std::string_view name;
    std::string_view body;
    std::string_view reply;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.name;
}

class CloudReplyText : public ::testing::TestWithParam<BodyCase> {};

TEST_P(CloudReplyText, ReadsTheBodyLineByLine) {
    EXPECT_EQ(cloud_reply_text(GetParam().body), GetParam().reply);
}

// Content events append, while a completion or a top-level "content" string replaces what was
// gathered: "a" then "X" gives "X", but "X" then "y" gives "Xy". If one line has both replacing
// forms, the completion wins. A line that does not parse, or whose content is not a string, is
// skipped and the reading goes on. The "!" of the done event is not part of the text.
INSTANTIATE_TEST_SUITE_P(
    Bodies, CloudReplyText,
    ::testing::Values(BodyCase{"empty", "", NO_REPLY_SENTENCE},
                      BodyCase{"not_json", "hello\nworld\n", NO_REPLY_SENTENCE},
                      BodyCase{"content_events_concatenate",
                               "{\"type\":\"content\",\"data\":\"Hel\"}\n"
                               "{\"type\":\"content\",\"data\":\"lo\"}\n"
                               "{\"type\":\"done\",\"data\":\"!\"}",
                               "Hello"},
                      BodyCase{"completion_form", R"({"choices":[{"message":{"content":"Hi"}}]})",
                               "Hi"},
                      BodyCase{"empty_choices_alone", R"({"choices":[]})", NO_REPLY_SENTENCE},
                      BodyCase{"top_level_content_replaces_earlier_data",
                               "{\"type\":\"content\",\"data\":\"a\"}\n{\"content\":\"X\"}", "X"},
                      BodyCase{"events_after_a_replacement_append",
                               "{\"content\":\"X\"}\n{\"type\":\"content\",\"data\":\"y\"}", "Xy"},
                      BodyCase{"completion_wins_over_top_level_content",
                               R"({"choices":[{"message":{"content":"C"}}],"content":"T"})", "C"},
                      // A content event never falls through to the replacing forms.
                      BodyCase{"content_event_with_number_data_adds_nothing",
                               "{\"type\":\"content\",\"data\":\"a\"}\n"
                               "{\"type\":\"content\",\"data\":7,\"content\":\"Z\"}",
                               "a"},
                      BodyCase{"carriage_returns_and_blank_lines",
                               "{\"type\":\"content\",\"data\":\"a\"}\r\n\r\n  \n"
                               "{\"type\":\"content\",\"data\":\"b\"}\r",
                               "ab"},
                      BodyCase{"non_string_content_is_skipped",
                               "{\"content\":\"keep\"}\n{\"content\":3}", "keep"},
                      BodyCase{"broken_line_between_events",
                               "{\"type\":\"content\",\"data\":\"a\"}\n{\"type\":\n"
                               "{\"type\":\"content\",\"data\":\"b\"}",
                               "ab"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// `offset` is added to the number of each header line; `expected` repeats `text` wherever a line
// must stay as it is.
struct RenumberCase {
    std::string_view name;
    std::string_view text;
    std::uint64_t offset;
    std::string_view expected;
};

void PrintTo(const RenumberCase& c, std::ostream* os) {
    *os << c.name;
}

class OffsetCitationNumbers : public ::testing::TestWithParam<RenumberCase> {};

// A header starts in the first column with digits in brackets, followed by a space and another
// opening bracket. The rest of the line is carried over unchanged.
TEST_P(OffsetCitationNumbers, RaisesOnlyHeaderLines) {
    EXPECT_EQ(offset_citation_numbers(GetParam().text, GetParam().offset), GetParam().expected);
}

// With offset 3, "[1] [" becomes "[4] [" and "[02] [" becomes "[5] [", since the number is parsed
// and written anew. 18446744073709551614 plus 1 is the largest 64-bit value and still fits;
// 18446744073709551616 does not fit before anything is added, so that line is kept. In the row
// with several lines the indented "[3] [" stays at 3 while the headers rise by 2, and line breaks
// are preserved, including a final one.
INSTANTIATE_TEST_SUITE_P(
    Lines, OffsetCitationNumbers,
    ::testing::Values(RenumberCase{"header", "[1] [Source title]", 3, "[4] [Source title]"},
                      RenumberCase{"leading_zero_dropped", "[02] [x", 3, "[5] [x"},
                      RenumberCase{"number_alone", "[1]", 3, "[1]"},
                      RenumberCase{"plain_text_after", "[1] text", 3, "[1] text"},
                      RenumberCase{"space_only_after", "[1] ", 3, "[1] "},
                      RenumberCase{"indented", " [1] [x", 3, " [1] [x"},
                      RenumberCase{"not_digits", "[a] [x", 3, "[a] [x"},
                      RenumberCase{"digits_then_other", "[1a] [x", 3, "[1a] [x"},
                      RenumberCase{"no_digits", "[] [x", 3, "[] [x"},
                      RenumberCase{"largest_number_fits", "[18446744073709551614] [x", 1,
                                   "[18446744073709551615] [x"},
                      RenumberCase{"number_too_long", "[18446744073709551616] [x", 1,
                                   "[18446744073709551616] [x"},
                      RenumberCase{
                          "newlines_and_empty_lines_kept",
                          "[1] [Web: a]\n    snippet\n\n[2] [Web: b]\n    [3] [not a header\n", 2,
                          "[3] [Web: a]\n    snippet\n\n[4] [Web: b]\n    [3] [not a header\n"},
                      RenumberCase{"empty", "", 5, ""},
                      RenumberCase{"lone_newline", "\n", 5, "\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::chat
