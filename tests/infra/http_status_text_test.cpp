#include "infra/http/status_text.hpp"

#include <gtest/gtest.h>

namespace tolvane::http {
namespace {

struct StatusCase {
    int code;
    const char* text;
};

class StatusText : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusText, CodeAndStandardPhrase) {
    EXPECT_EQ(status_text(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StatusText,
    ::testing::Values(StatusCase{200, "200 OK"}, StatusCase{204, "204 No Content"},
                      StatusCase{302, "302 Found"}, StatusCase{400, "400 Bad Request"},
                      StatusCase{403, "403 Forbidden"}, StatusCase{404, "404 Not Found"},
                      StatusCase{405, "405 Method Not Allowed"},
                      StatusCase{429, "429 Too Many Requests"},
                      StatusCase{503, "503 Service Unavailable"},
                      StatusCase{299, "299 <unknown status code>"},
                      StatusCase{599, "599 <unknown status code>"}));

TEST(StandardReasonPhrase, EmptyWithoutOne) {
    EXPECT_EQ(standard_reason_phrase(404), "Not Found");
    EXPECT_EQ(standard_reason_phrase(599), "");
}

}  // namespace
}  // namespace tolvane::http
