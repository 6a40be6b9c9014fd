/*
 * A table of single stream lines, each given to parse_sse_line and compared with the one result it
 * must yield: a token, the end mark, an error or nothing.
 */
#include "chat/sse_line.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::chat {
namespace {

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the table.
struct LineCase {
    const char* name;
    std::string line;
    SseLine expected;
};

class SseLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SseLines, ReadAsTheStreamMeansThem) {
    EXPECT_EQ(parse_sse_line(GetParam().line), GetParam().expected) << GetParam().line;
}

const std::string TOKEN = R"(data: {"choices":[{"delta":{"content":"Hello"}}]})";

// Only the separator after "data:" is optional; a space inside the content is kept, as in " a".
// The end mark counts only when it is the whole payload, so "[DONE] x" is nothing. Broken JSON and
// missing, null or empty content are skipped without an error, while an error without a usable
// message gets a fixed text.
INSTANTIATE_TEST_SUITE_P(
    Lines, SseLines,
    ::testing::Values(
        LineCase{"token", TOKEN, SseToken{"Hello"}},
        LineCase{"token_crlf", TOKEN + "\r\n", SseToken{"Hello"}},
        LineCase{"token_without_space", R"(data:{"choices":[{"delta":{"content":" a"}}]})",
                 SseToken{" a"}},
        LineCase{"done", "data: [DONE]", SseDone{}},
        LineCase{"done_without_space", "data:[DONE]", SseDone{}},
        LineCase{"done_then_more", "data: [DONE] x", SseNothing{}},
        LineCase{"comment", ": keep-alive", SseNothing{}},
        LineCase{"event_line", "event: message", SseNothing{}},
        LineCase{"blank", "  \r\n", SseNothing{}}, LineCase{"data_alone", "data:", SseNothing{}},
        LineCase{"data_blank", "data:   ", SseNothing{}},
        LineCase{"not_json", "data: {oops", SseNothing{}},
        LineCase{"no_content", R"(data: {"choices":[{"delta":{"role":"assistant"}}]})",
                 SseNothing{}},
        LineCase{"empty_content", R"(data: {"choices":[{"delta":{"content":""}}]})", SseNothing{}},
        LineCase{"null_content", R"(data: {"choices":[{"delta":{"content":null}}]})", SseNothing{}},
        LineCase{"no_choices", R"(data: {"choices":[]})", SseNothing{}},
        LineCase{"error_string", R"(data: {"error":"boom"})",
                 SseError{"the model endpoint returned an error"}},
        LineCase{"error_object", R"(data: {"error":{"message":"bad","code":500}})",
                 SseError{"bad"}},
        LineCase{"error_object_without_message", R"(data: {"error":{"code":500}})",
                 SseError{"the model endpoint returned an error"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::chat
