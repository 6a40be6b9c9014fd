// Reading requests: the strict body rules through the JSON codec, the
// content-type rule, and the form-urlencoded query rules.

#include "mcp_socket/request_records.hpp"

#include <gtest/gtest.h>

#include "mcp_socket/query_string.hpp"
#include "mcp_wire/records/file_records.hpp"
#include "mcp_wire/records/project_records.hpp"

namespace tolvane::mcp_socket {
namespace {

// The default content type is one that is accepted, so a body case is decided by its body alone.
// The size flag keeps its default, and a test that needs it sets it afterwards.
BridgeRequest json_request(std::string body, std::string content_type = "application/json") {
    BridgeRequest request;
    request.headers.emplace_back("Content-Type", std::move(content_type));
    request.body = std::move(body);
    return request;
}

struct BodyCase {
    std::string body;
    bool decodes;
};

class WriteFileBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(WriteFileBodyTest, DecodesOnlyWhatTheRulesAllow) {
    // Compares only whether the body decodes, not which rejection it gets; the content-type test
    // below looks at that.
    EXPECT_EQ(decode_body<wire::WriteFileParams>(json_request(GetParam().body)).has_value(),
              GetParam().decodes)
        << GetParam().body;
}

// `nested(3)` is "[[[]]]": valid JSON with an empty innermost array, so the depth is the only
// thing that can have it refused.
std::string nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// An unknown key is passed over, but a repeated known key is refused, and the camel-case names
// fail because the required ones are then missing. A body may also be an array, read by position
// as project, path and content, with exactly three entries. White space may follow the value; a
// second value may not.
INSTANTIATE_TEST_SUITE_P(
    Bodies, WriteFileBodyTest,
    ::testing::Values(
        BodyCase{R"({"project_id":"p","file_path":"a.md","content":"x"})", true},
        BodyCase{R"({"project_id":"p","file_path":"a.md","content":"x"})"
                 "\n",
                 true},
        BodyCase{R"({"project_id":"p","file_path":"a.md","content":"x"}{})", false},
        BodyCase{R"({"projectId":"p","filePath":"a.md","content":"x"})", false},
        BodyCase{R"({"project_id":"p","file_path":"a.md","content":"x","extra":{"a":[1,{}]}})",
                 true},
        BodyCase{R"({"project_id":"p","project_id":"q","file_path":"a.md","content":"x"})", false},
        BodyCase{R"({"project_id":null,"file_path":"a.md","content":"x"})", false},
        BodyCase{R"(["p","a.md","x"])", true}, BodyCase{R"(["p","a.md"])", false},
        BodyCase{R"(["p","a.md","x","y"])", false}, BodyCase{"null", false}, BodyCase{"", false},
        // The body's object is the first level: 127 levels are read, 128 refused.
        BodyCase{R"({"project_id":"p","file_path":"a","content":"x","deep":)" + nested(126) + "}",
                 true},
        BodyCase{R"({"project_id":"p","file_path":"a","content":"x","deep":)" + nested(127) + "}",
                 false}));

TEST(RequestBodyTest, OptionalNullAndDefaultFollowTheirPresence) {
    auto settings = decode_body<wire::SetProjectSettingsParams>(
        json_request(R"({"project_id":"p","genre":null,"description":""})"));
    ASSERT_TRUE(settings.has_value());
    // A null for an optional field reads as no value, while the empty string next to it is a value
    // and is kept.
    EXPECT_FALSE(settings->genre.has_value());
    EXPECT_EQ(settings->description, "");

    // An array may stop early when the fields left out have defaults: `confirm` becomes false. The
    // two-entry array for a file write above is refused because its content has none.
    auto no_confirm = decode_body<wire::DeleteProjectParams>(json_request(R"(["p"])"));
    ASSERT_TRUE(no_confirm.has_value());
    EXPECT_FALSE(no_confirm->confirm);
    // Leaving `confirm` out is allowed, but null is not, since the field has a default without
    // being optional. The text "true" is not converted to a boolean either.
    EXPECT_FALSE(
        decode_body<wire::DeleteProjectParams>(json_request(R"({"project_id":"p","confirm":null})"))
            .has_value());
    EXPECT_FALSE(decode_body<wire::DeleteProjectParams>(
                     json_request(R"({"project_id":"p","confirm":"true"})"))
                     .has_value());
}

TEST(RequestBodyTest, OnlyAJsonContentTypeIsRead) {
    const std::string body = R"({"name":"n"})";
    // Case and parameters after the semicolon do not matter, and a subtype ending in "+json"
    // counts as JSON.
    for (const char* type : {"application/json", "application/json; charset=utf-8",
                             "Application/JSON", "application/vnd.tool+json"}) {
        EXPECT_TRUE(decode_body<wire::CreateProjectParams>(json_request(body, type)).has_value())
            << type;
    }
    // These come close on purpose: "application/jsonx" would pass a prefix comparison, and
    // "application/+json" has the suffix with no name before it.
    for (const char* type : {"text/json", "application/jsonx", "text/plain", "application/+json"}) {
        EXPECT_EQ(decode_body<wire::CreateProjectParams>(json_request(body, type)).error(),
                  BodyRejection::Invalid)
            << type;
    }
    // A request with no content type at all is refused, though its body would decode.
    BridgeRequest bare;
    bare.body = body;
    EXPECT_FALSE(decode_body<wire::CreateProjectParams>(bare).has_value());
    BridgeRequest large = json_request(body);
    // The body is short and valid, so the flag alone brings the rejection, with a value that tells
    // it apart from an invalid body.
    large.body_too_large = true;
    EXPECT_EQ(decode_body<wire::CreateProjectParams>(large).error(), BodyRejection::TooLarge);
}

// When `decodes` is false, the last two fields are not compared and are only filled in to complete
// the case.
struct QueryCase {
    std::string query;
    bool decodes;
    std::string file_path;
    // Three states: no value means the key was not in the query, which differs from an explicit
    // false.
    std::optional<bool> include_paragraphs;
};

class ReadFileQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(ReadFileQueryTest, ReadsFormEncodedPairs) {
    auto query = decode_query<ReadFileQuery>(GetParam().query);
    ASSERT_EQ(query.has_value(), GetParam().decodes) << GetParam().query;
    // A query that is rightly refused has no values to compare, so the case ends here.
    if (!query) return;
    EXPECT_EQ(query->file_path, GetParam().file_path);
    EXPECT_EQ(query->include_paragraphs, GetParam().include_paragraphs);
}

// "%2F" becomes a slash and "+" a blank. An unknown key may repeat, as `x` does, but a known one
// may not. A boolean is only "true" or "false": "1" and a bare key are refused. For a text field a
// bare key is the same as an empty value, so `project_id` alone satisfies the requirement.
INSTANTIATE_TEST_SUITE_P(
    Queries, ReadFileQueryTest,
    ::testing::Values(
        QueryCase{"project_id=p&file_path=a%2Fb+c.md", true, "a/b c.md", std::nullopt},
        QueryCase{"project_id=p&file_path=a.md&include_paragraphs=true", true, "a.md", true},
        QueryCase{"project_id=p&file_path=a.md&include_paragraphs=false&x=1&x=2", true, "a.md",
                  false},
        QueryCase{"project_id=p&file_path=a.md&include_paragraphs=1", false, "", std::nullopt},
        QueryCase{"project_id=p&file_path=a.md&include_paragraphs", false, "", std::nullopt},
        QueryCase{"project_id=p&file_path=a&file_path=b", false, "", std::nullopt},
        QueryCase{"project_id=p", false, "", std::nullopt},
        QueryCase{"project_id&file_path=", true, "", std::nullopt}));

TEST(ListProjectsQueryTest, AnEmptyValueIsPresent) {
    // An empty query is valid here because the project is optional; it leaves the field without a
    // value, unlike the empty text below.
    EXPECT_FALSE(decode_query<wire::ListProjectsParams>("")->project_id.has_value());
    EXPECT_EQ(decode_query<wire::ListProjectsParams>("project_id=")->project_id, "");
}

}  // namespace
}  // namespace tolvane::mcp_socket
