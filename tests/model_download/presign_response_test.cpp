// Reading the body of a batch presign answer: the object and the array form,
// and every refusal with the reader's text and position.

#include "model_download/presign_response.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvane::model_download {
namespace {

// "url@expires_at" per element, or "error: " and the reader's text.
std::string outcome(std::string_view body) {
    // Both results become one string, so a single test body serves the accepted and the refused
    // table; the brackets keep an empty list, [], apart from an empty text.
    auto read = read_batch_presign_response(body);
    if (!read) return "error: " + read.error().display();
    std::string out;
    for (const PresignedUrlResponse& element : read->urls) {
        if (!out.empty()) out += ", ";
        out += element.url + "@" + std::to_string(element.expires_at);
    }
    return "[" + out + "]";
}

// The label in what appears in failure output and takes no part in the check.
struct Case {
    std::string what;
    std::string body;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what << ": " << c.body;
}

class ReadBatchPresignResponse : public ::testing::TestWithParam<Case> {};

TEST_P(ReadBatchPresignResponse, ReadsOrRefuses) {
    // The whole text is compared, so a change of wording or of position fails the test as surely
    // as a wrong value.
    EXPECT_EQ(outcome(GetParam().body), GetParam().expected);
}

// In the array form the outer array stands for the object and its one element for urls. Unknown
// members are skipped whole, so the urls nested in extra does not count as a second one, and an
// expiry may be negative.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ReadBatchPresignResponse,
    ::testing::Values(
        Case{
            "in request order",
            R"({"urls":[{"url":"https://cdn/a","expires_at":1766102400},{"expires_at":1766102401,"url":"https://cdn/b"}]})",
            "[https://cdn/a@1766102400, https://cdn/b@1766102401]"},
        Case{"empty list", R"({"urls":[]})", "[]"},
        Case{
            "other members ignored, before and after",
            R"({"expires_in":900,"urls":[{"url":"u","expires_at":5,"size":10}],"extra":{"urls":[1,2]}})",
            "[u@5]"},
        Case{"white space around", " \t\r\n{ \"urls\" : [ ] }\r\n\t ", "[]"},
        Case{"one-element array holding the list", R"([[{"url":"u","expires_at":-1}]])",
             "[u@-1]"}));

// A repeated urls is caught at the end of its second key, column 17, before its value is read,
// while a missing one is known only at the closing brace, column 11 for {"URLS":[]}, which also
// shows that names are matched by case. A newline starts the next line at column 0, and
// 9223372036854775808 is one more than an i64 holds.
INSTANTIATE_TEST_SUITE_P(
    Refused, ReadBatchPresignResponse,
    ::testing::Values(
        Case{"empty object", "{}", "error: missing field `urls` at line 1 column 2"},
        Case{"no urls member", R"({"URLS":[]})", "error: missing field `urls` at line 1 column 11"},
        Case{"urls twice", R"({"urls":[],"urls":[]})",
             "error: duplicate field `urls` at line 1 column 17"},
        Case{"empty array", "[]",
             "error: invalid length 0, expected struct BatchPresignResponse with 1 element at "
             "line 1 column 2"},
        Case{"array of two", "[[],[]]", "error: trailing characters at line 1 column 5"},
        Case{"text after the object", R"({"urls":[]} x)",
             "error: trailing characters at line 1 column 13"},
        Case{"second value", R"({"urls":[]}{})", "error: trailing characters at line 1 column 12"},
        Case{"a string", R"("urls")",
             "error: invalid type: string \"urls\", expected struct BatchPresignResponse at "
             "line 1 column 6"},
        Case{"null", "null",
             "error: invalid type: null, expected struct BatchPresignResponse at line 1 column 4"},
        Case{"nothing", "", "error: EOF while parsing a value at line 1 column 0"},
        Case{"only white space", " \n", "error: EOF while parsing a value at line 2 column 0"},
        Case{"cut off", R"({"urls":[{"url":"u")",
             "error: EOF while parsing an object at line 1 column 19"},
        Case{"urls not a list", R"({"urls":{}})",
             "error: invalid type: map, expected a sequence at line 1 column 8"},
        // One bad element fails the whole answer, wherever it stands.
        Case{"element without expiry", R"({"urls":[{"url":"u","expires_at":5},{"url":"v"}]})",
             "error: missing field `expires_at` at line 1 column 47"},
        Case{"expiry not an integer", R"({"urls":[{"url":"u","expires_at":"soon"}]})",
             "error: invalid type: string \"soon\", expected i64 at line 1 column 39"},
        Case{"expiry past i64", R"({"urls":[{"url":"u","expires_at":9223372036854775808}]})",
             "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 "
             "column 52"},
        Case{"element on a later line", "{\n  \"urls\": [\n    {\"url\": \"u\"}\n  ]\n}",
             "error: missing field `expires_at` at line 3 column 16"}));

}  // namespace
}  // namespace tolvane::model_download
