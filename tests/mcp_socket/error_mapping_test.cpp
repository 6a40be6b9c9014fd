// How store failures reach the agent: the sentence rule, the two mappers and
// the error body's exact keys.

#include "mcp_socket/error_mapping.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace tolvane::mcp_socket {
namespace {

// The sentences an agent reads, in the bridge's own words.
constexpr std::string_view GENERIC_SENTENCE =
    "Tolvane Studio could not complete the request. Try again, and restart Tolvane Studio if the "
    "problem persists.";
// bridge_error_from_app_error answers a not_found error with this sentence and drops the error's
// own text. bridge_error_from_display shows that text and keeps this sentence for a query without
// rows.
constexpr std::string_view NOT_FOUND_SENTENCE =
    "The requested item was not found in Tolvane Studio. Check the id against the matching list "
    "tool and try again.";
constexpr std::string_view BUSY_SENTENCE =
    "Tolvane Studio's project database is briefly busy. Try again in a few seconds.";

struct SentenceCase {
    std::string input;
    std::string expected;
};

class SentenceCaseTest : public ::testing::TestWithParam<SentenceCase> {};

// Blanks go from both ends before the full stop is added, or it would land after a trailing blank:
// "  name is empty " becomes "Name is empty." Text already ending in '.', '?' or '!' gets no
// second mark, and letters after the first keep their case.
TEST_P(SentenceCaseTest, TrimsCapitalisesAndCloses) {
    EXPECT_EQ(sentence_case(GetParam().input), GetParam().expected);
}

// Trimming covers Unicode blanks too: a no-break space followed by an ideographic space comes back
// empty, without a lone full stop.
INSTANTIATE_TEST_SUITE_P(Texts, SentenceCaseTest,
                         ::testing::Values(SentenceCase{"  name is empty ", "Name is empty."},
                                           SentenceCase{"why?", "Why?"},
                                           SentenceCase{"done!", "Done!"},
                                           SentenceCase{"already.", "Already."},
                                           SentenceCase{"\u00a0\u3000", ""}, SentenceCase{"", ""},
                                           // The full mapping: one character may become two.
                                           SentenceCase{"\u00dfig", "SSig."},
                                           SentenceCase{"\u00e9t\u00e9 ", "\u00c9t\u00e9."}));

// What SQLite answers a connection that meets another's write lock.
const SqliteError LOCKED{.code = SQLITE_BUSY, .message = "database is locked"};

struct Mapped {
    // A row builds this in one of three ways: from plain text, which carries no kind or cause;
    // from display_rejection, which keeps the error's kind and cause; or from
    // Rejection::sqlite_words, which keeps the cause alone.
    Rejection rejection;
    int status;
    std::string code;
    // An owning string, so the rows must wrap the string_view sentences in std::string explicitly;
    // there is no implicit conversion.
    std::string message;
};

class RejectionMappingTest : public ::testing::TestWithParam<Mapped> {};

TEST_P(RejectionMappingTest, AnswersByKindAndCause) {
    const BridgeError error = bridge_error_from_rejection(GetParam().rejection);
    EXPECT_EQ(error.status, GetParam().status);
    EXPECT_EQ(error.code, GetParam().code);
    EXPECT_EQ(error.message, GetParam().message);
    // This mapper is given no id, so it has nothing to attach. The shot and asset mappers are the
    // ones that add data.
    EXPECT_FALSE(error.data.has_value());
}

// A known cause is looked at before the text: LOCKED gives 409 with or without a kind. Without
// such a cause, the kind decides whether the text may be shown: database, internal and
// not_in_project errors become GENERIC_SENTENCE, while plain text and SQLite's own words are
// sentence-cased and kept. Blank text has nothing to show and also falls back to GENERIC_SENTENCE.
INSTANTIATE_TEST_SUITE_P(
    Rejections, RejectionMappingTest,
    ::testing::Values(
        Mapped{"   ", 500, "studio_error", std::string(GENERIC_SENTENCE)},
        Mapped{"  failed to read file: gone ", 500, "studio_error", "Failed to read file: gone."},
        Mapped{display_rejection(AppError::no_rows()), 404, "not_found",
               std::string(NOT_FOUND_SENTENCE)},
        Mapped{display_rejection(LOCKED), 409, "busy", std::string(BUSY_SENTENCE)},
        // SQLite's own words carry no kind, only the cause.
        Mapped{Rejection::sqlite_words(LOCKED), 409, "busy", std::string(BUSY_SENTENCE)},
        Mapped{Rejection::sqlite_words({.code = SQLITE_CONSTRAINT, .message = "UNIQUE failed"}),
               500, "studio_error", "UNIQUE failed."},
        // A full disk's record beside them changes nothing here.
        Mapped{
            Rejection::sqlite_words({.code = SQLITE_FULL, .message = "database or disk is full"}),
            500, "studio_error", "Database or disk is full."},
        Mapped{display_rejection(AppError::database("disk I/O")), 500, "studio_error",
               std::string(GENERIC_SENTENCE)},
        Mapped{display_rejection(AppError::internal("boom")), 500, "studio_error",
               std::string(GENERIC_SENTENCE)},
        // A missing project database reads as its text, as any other not-found does.
        Mapped{display_rejection(AppError::no_project_database("Project database not found")), 500,
               "studio_error", "Not found: Project database not found."},
        Mapped{display_rejection(AppError::not_in_project("shot s not found")), 500, "studio_error",
               std::string(GENERIC_SENTENCE)},
        // Told by the kind and cause, not by words that read alike.
        Mapped{"Query Returned No Rows", 500, "studio_error", "Query Returned No Rows."},
        Mapped{"x: database is LOCKED", 500, "studio_error", "X: database is LOCKED."},
        Mapped{"Database error: disk I/O", 500, "studio_error", "Database error: disk I/O."}));

// Converts the SQLite error to an AppError that still carries the SQLITE_BUSY cause. It stays
// below LOCKED because namespace-scope objects in one file that need run-time initialisation get
// it in order of definition.
const AppError BUSY = LOCKED;

TEST(AppErrorMapping, EachKindAnswersItsOwnStatusAndText) {
    const BridgeError io = bridge_error_from_app_error(IoError::from_os(ENOENT));
    EXPECT_EQ(io.status, 500);
    EXPECT_EQ(io.code, "io_error");
    // The system's text for the errno is set inside a fixed sentence, so the agent gets both the
    // cause and a next step. bridge_error_from_display gives the same error the code studio_error
    // and only its display text.
    EXPECT_EQ(
        io.message,
        "A file operation inside the Tolvane Studio project failed: No such file or directory "
        "(os error 2). Check that the path exists and is not open in another tool, then try "
        "again.");

    // Only the part after the fixed prefix goes through the sentence rule: "  bad id" loses its
    // blanks, gains a capital and a full stop, and then follows "rejected the request: ".
    const BridgeError invalid = bridge_error_from_app_error(AppError::invalid_input("  bad id"));
    EXPECT_EQ(invalid.status, 400);
    EXPECT_EQ(invalid.message, "Tolvane Studio rejected the request: Bad id.");
    EXPECT_EQ(bridge_error_from_app_error(AppError::invalid_input("really?")).message,
              "Tolvane Studio rejected the request: Really?");

    EXPECT_EQ(bridge_error_from_app_error(AppError::not_found("Project 'x'")).message,
              NOT_FOUND_SENTENCE);
    EXPECT_EQ(bridge_error_from_app_error(AppError::no_rows("Query returned no rows")).status, 404);
    EXPECT_EQ(bridge_error_from_app_error(BUSY).code, "busy");
    // Told by the cause, not by words that read alike.
    EXPECT_EQ(bridge_error_from_app_error(AppError::database("database is locked")).code,
              "studio_error");
    // The text matches a no-rows error word for word, yet the answer is 500 and not 404, because
    // AppError::database carries no such cause.
    EXPECT_EQ(bridge_error_from_app_error(AppError::database("query returned no rows")).status,
              500);
    // A helpful database text still never reaches the agent.
    const BridgeError other = bridge_error_from_app_error(AppError::database("no such column: x"));
    EXPECT_EQ(other.status, 500);
    EXPECT_EQ(other.message, GENERIC_SENTENCE);
    EXPECT_EQ(bridge_error_from_app_error(AppError::internal("trace")).code, "studio_error");
}

// Each error answers by its kind; a text the agent may act on is its display
// text, sentence-cased.
TEST(AppErrorMapping, TheDisplayRoadAnswersByKind) {
    // The same errors as above can answer differently on this road: not_found gives 500 here but
    // 404 from bridge_error_from_app_error, and invalid_input gives 500 here but 400 there. Only
    // the no-rows and busy causes leave status 500. An empty message in a row means that the
    // expected text is computed in the loop.
    const struct {
        AppError error;
        int status;
        std::string code;
        std::string message;
    } cases[] = {
        {IoError::from_os(ENOENT), 500, "studio_error",
         "I/O error: No such file or directory (os error 2)."},
        {AppError::not_found("Project 'x' not found"), 500, "studio_error",
         "Not found: Project 'x' not found."},
        {AppError::invalid_input("name is required"), 500, "studio_error",
         "Invalid input: name is required."},
        {AppError::database("no such column: x"), 500, "studio_error",
         std::string(GENERIC_SENTENCE)},
        {AppError::no_rows(), 404, "not_found", std::string(NOT_FOUND_SENTENCE)},
        {BUSY, 409, "busy", std::string(BUSY_SENTENCE)},
        {AppError::internal("trace"), 500, "studio_error", std::string(GENERIC_SENTENCE)},
        {AppError::internal("query returned no rows"), 500, "studio_error",
         std::string(GENERIC_SENTENCE)},
        {JsonError{"expected value", 1, 1}, 500, "studio_error", ""},
        {WalkError::loop("/p/a/l", "/p"), 500, "studio_error", ""},
    };
    // The checks don't stop the loop, so one run reports every failing row; the streamed display
    // text tells which row it was.
    for (const auto& c : cases) {
        const BridgeError error = bridge_error_from_display(c.error);
        EXPECT_EQ(error.status, c.status) << c.error.display();
        EXPECT_EQ(error.code, c.code) << c.error.display();
        // An empty expectation: the display text, sentence-cased.
        EXPECT_EQ(error.message, c.message.empty() ? sentence_case(c.error.display()) : c.message)
            << c.error.display();
    }
}

// A failed call on a named shot: a row the project does not hold is the
// missing shot, the project's database missing is the generic failure; both
// told by the cause the store gave, whatever the words.
TEST(RowErrorMapping, AMissingShotIsToldByItsCause) {
    // not_in_project is the row kind that changes here: 404 for a named shot, but the generic 500
    // from bridge_error_from_app_error. The database row repeats the words "shot s1 not found" and
    // still gives 500, so matching on text would break this table.
    const struct {
        AppError error;
        int status;
        std::string code;
    } cases[] = {
        {AppError::not_in_project("shot s1 not found"), 404, "not_found"},
        {AppError::not_in_project("version does not belong to this asset"), 404, "not_found"},
        {AppError::no_rows(), 404, "not_found"},
        {AppError::not_found("Project 'p' not found"), 404, "not_found"},
        {AppError::no_project_database("Project database not found for 'p'"), 500, "studio_error"},
        {AppError::database("shot s1 not found"), 500, "studio_error"},
        {BUSY, 409, "busy"},
        {AppError::invalid_input("bad shot"), 400, "invalid_input"},
    };
    for (const auto& c : cases) {
        // The id is passed separately because the error holds it, at best, as part of its text.
        const BridgeError error = bridge_error_for_shot(c.error, "s1");
        EXPECT_EQ(error.status, c.status) << c.error.display();
        EXPECT_EQ(error.code, c.code) << c.error.display();
        // Data goes with the 404 answers and no others: a busy or rejected call says nothing about
        // whether the shot exists.
        EXPECT_EQ(error.data.has_value(), c.status == 404) << c.error.display();
    }
    // The asset mapper follows the same rule with its own sentence and key. The error's text "x"
    // appears nowhere in the answer.
    const BridgeError missing = bridge_error_for_asset(AppError::not_in_project("x"), "a1");
    EXPECT_EQ(missing.message,
              "No asset with that id exists in this Tolvane Studio project. Call list_assets to "
              "see the project's assets and their ids.");
    // ASSERT rather than EXPECT, since the next check dereferences the optional, which is
    // undefined behaviour when it is empty.
    ASSERT_TRUE(missing.data.has_value());
    EXPECT_EQ(*missing.data, nlohmann::json({{"asset_id", "a1"}}));
    // Everywhere else a row the project does not hold stays the generic failure.
    EXPECT_EQ(bridge_error_from_app_error(AppError::not_in_project("shot s1 not found")).message,
              GENERIC_SENTENCE);
}

TEST(ErrorBodyTest, KeysComeInOrderAndDataOnlyWhenPresent) {
    // Compared as a string, because parsed JSON objects would compare equal whatever their key
    // order. The code is written under both "error" and "error_code", and without data the "data"
    // key is left out rather than set to null.
    EXPECT_EQ(BridgeError::not_found("not_found", "Gone.").into_response().body,
              R"({"error":"not_found","error_code":"not_found","message":"Gone."})");
    // A second with_data replaces the first instead of merging with it: {"first":1} is gone and
    // only project_id reaches the body. A caller that needs several keys must pass them in one
    // call.
    const BridgeResponse response = BridgeError::bad_request("invalid_input", "No.")
                                        .with_data({{"first", 1}})
                                        .with_data({{"project_id", "p"}})
                                        .into_response();
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.content_type, "application/json");
    // "data" comes last, after "message". A default nlohmann::json object sorts its keys and would
    // put "data" first, so building the body from one would fail this check.
    EXPECT_EQ(
        response.body,
        R"({"error":"invalid_input","error_code":"invalid_input","message":"No.","data":{"project_id":"p"}})");
}

}  // namespace
}  // namespace tolvane::mcp_socket
