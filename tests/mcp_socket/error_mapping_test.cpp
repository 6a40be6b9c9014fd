// How store failures reach the agent: the sentence rule, the two mappers and
// the error body's exact keys.

#include "mcp_socket/error_mapping.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace tolvane::mcp_socket {
namespace {

struct SentenceCase {
    std::string input;
    std::string expected;
};

class SentenceCaseTest : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(SentenceCaseTest, TrimsCapitalisesAndCloses) {
    EXPECT_EQ(sentence_case(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SentenceCaseTest,
                         ::testing::Values(SentenceCase{"  name is empty ", "Name is empty."},
                                           SentenceCase{"why?", "Why?"},
                                           SentenceCase{"done!", "Done!"},
                                           SentenceCase{"already.", "Already."},
                                           SentenceCase{"\u00a0\u3000", ""}, SentenceCase{"", ""},
                                           // The full mapping: one character may become two.
                                           SentenceCase{"\u00dfig", "SSig."},
                                           SentenceCase{"\u00e9t\u00e9 ", "\u00c9t\u00e9."}));

struct Mapped {
    std::string text;
    int status;
    std::string code;
    std::string message;
};

class MessageMappingTest : public ::testing::TestWithParam<Mapped> {};

TEST_P(MessageMappingTest, ClassifiesTheText) {
    const BridgeError error = bridge_error_from_message(GetParam().text);
    EXPECT_EQ(error.status, GetParam().status);
    EXPECT_EQ(error.code, GetParam().code);
    EXPECT_EQ(error.message, GetParam().message);
    EXPECT_FALSE(error.data.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MessageMappingTest,
    ::testing::Values(
        Mapped{"   ", 500, "studio_error", std::string(GENERIC_FAILURE_MESSAGE)},
        Mapped{"Query Returned No Rows", 404, "not_found", std::string(NOT_FOUND_MESSAGE)},
        Mapped{"x: database is LOCKED", 409, "busy", std::string(BUSY_MESSAGE)},
        Mapped{"DATABASE ERROR: disk I/O", 500, "studio_error",
               std::string(GENERIC_FAILURE_MESSAGE)},
        Mapped{"internal error: boom", 500, "studio_error", std::string(GENERIC_FAILURE_MESSAGE)},
        Mapped{"  failed to read file: gone ", 500, "studio_error", "Failed to read file: gone."}));

// What SQLite answers a connection that meets another's write lock.
const AppError BUSY = SqliteError{.code = SQLITE_BUSY, .message = "database is locked"};

TEST(AppErrorMapping, EachKindAnswersItsOwnStatusAndText) {
    const BridgeError io = bridge_error_from_app_error(IoError::from_os(ENOENT));
    EXPECT_EQ(io.status, 500);
    EXPECT_EQ(io.code, "io_error");
    EXPECT_EQ(
        io.message,
        "A file operation inside the Tolvane Studio project failed: No such file or directory "
        "(os error 2). Check that the path exists and is not open in another tool, then try "
        "again.");

    const BridgeError invalid = bridge_error_from_app_error(AppError::invalid_input("  bad id"));
    EXPECT_EQ(invalid.status, 400);
    EXPECT_EQ(invalid.message, "Tolvane Studio rejected the request: Bad id.");
    EXPECT_EQ(bridge_error_from_app_error(AppError::invalid_input("really?")).message,
              "Tolvane Studio rejected the request: Really?");

    EXPECT_EQ(bridge_error_from_app_error(AppError::not_found("Project 'x'")).message,
              NOT_FOUND_MESSAGE);
    EXPECT_EQ(bridge_error_from_app_error(AppError::no_rows("Query returned no rows")).status, 404);
    EXPECT_EQ(bridge_error_from_app_error(BUSY).code, "busy");
    // Told by the cause, not by words that read alike.
    EXPECT_EQ(bridge_error_from_app_error(AppError::database("database is locked")).code,
              "studio_error");
    EXPECT_EQ(bridge_error_from_app_error(AppError::database("query returned no rows")).status,
              500);
    // A helpful database text still never reaches the agent.
    const BridgeError other = bridge_error_from_app_error(AppError::database("no such column: x"));
    EXPECT_EQ(other.status, 500);
    EXPECT_EQ(other.message, GENERIC_FAILURE_MESSAGE);
    EXPECT_EQ(bridge_error_from_app_error(AppError::internal("trace")).code, "studio_error");
}

// Told by the kind, each error answers as its display text did.
TEST(AppErrorMapping, TheDisplayRoadAnswersAsTheDisplayText) {
    const AppError errors[] = {
        IoError::from_os(ENOENT),
        AppError::not_found("Project 'x' not found"),
        AppError::invalid_input("name is required"),
        AppError::database("no such column: x"),
        AppError::no_rows("Query returned no rows"),
        BUSY,
        AppError::internal("trace"),
        AppError::internal("  "),
        JsonError{"expected value", 1, 1},
        WalkError::loop("/p/a/l", "/p"),
    };
    for (const AppError& error : errors) {
        const BridgeError by_kind = bridge_error_from_display(error);
        const BridgeError by_text = bridge_error_from_message(error.display());
        EXPECT_EQ(by_kind.status, by_text.status) << error.display();
        EXPECT_EQ(by_kind.code, by_text.code) << error.display();
        EXPECT_EQ(by_kind.message, by_text.message) << error.display();
    }
    EXPECT_EQ(bridge_error_from_display(AppError::not_found("Project 'x' not found")).message,
              "Not found: Project 'x' not found.");
}

TEST(ErrorBodyTest, KeysComeInOrderAndDataOnlyWhenPresent) {
    EXPECT_EQ(BridgeError::not_found("not_found", "Gone.").into_response().body,
              R"({"error":"not_found","error_code":"not_found","message":"Gone."})");
    const BridgeResponse response = BridgeError::bad_request("invalid_input", "No.")
                                        .with_data({{"first", 1}})
                                        .with_data({{"project_id", "p"}})
                                        .into_response();
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.content_type, "application/json");
    EXPECT_EQ(
        response.body,
        R"({"error":"invalid_input","error_code":"invalid_input","message":"No.","data":{"project_id":"p"}})");
}

}  // namespace
}  // namespace tolvane::mcp_socket
