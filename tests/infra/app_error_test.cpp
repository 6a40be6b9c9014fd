/*
 * Checks what an application error becomes on its way out: a detailed display text, a sentence for
 * the user, a kind name, a debug form, a database cause and a rejection with an optional record.
 * The table tests build errors from factories and from IoError, JsonError, WalkError and
 * SqliteError values, derive these forms and compare them with literals. One test gets its error
 * from a real lock conflict between two SQLite connections. Several rows pair a structured error
 * with a plain one of the same wording, so reading the cause out of the message would fail them.
 */
#include "infra/app_error.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

#include "infra/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

// The text members point at string literals, so they stay valid in the copies of the case that
// gtest keeps.
struct ErrorCase {
    const char* name;
    // Copy-initialised from the value in the row, so a JsonError given here also exercises its
    // implicit conversion to AppError.
    AppError error;
    const char* display;
    const char* sentence;
    const char* kind;  // the kind's name as the page receives it
};

class AppErrorRoads : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AppErrorRoads, DisplayAndSentence) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.user_message(), c.sentence);
    // The name is reached in two steps, from the error's own kind to the reported kind and from
    // that to its text; a JsonError must arrive as "serialization".
    EXPECT_EQ(error_kind_name(error_kind_of(c.error.kind())), c.kind);
}

// Each name becomes the suffix of a test name, so it must be unique and hold only letters, digits
// and underscores. Invalid input is the one kind here whose own text is the user's sentence, which
// is why an empty message gives an empty sentence; the other rows expect a fixed sentence without
// the details.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AppErrorRoads,
    ::testing::Values(
        ErrorCase{"io", IoError::from_os(ENOENT),
                  "I/O error: No such file or directory (os error 2)",
                  "A file operation failed. Please try again.", "io"},
        ErrorCase{"not_found", AppError::not_found("Project 'x' not found"),
                  "Not found: Project 'x' not found", "The requested item could not be found.",
                  "not_found"},
        ErrorCase{"json", JsonError{"expected value", 1, 1},
                  "Serialization error: expected value at line 1 column 1",
                  "Something went wrong processing your data.", "serialization"},
        ErrorCase{"json_without_position", JsonError{"missing field `id`"},
                  "Serialization error: missing field `id`",
                  "Something went wrong processing your data.", "serialization"},
        ErrorCase{"invalid_input_empty", AppError::invalid_input(""), "Invalid input: ", "",
                  "invalid_input"},
        ErrorCase{"invalid_input", AppError::invalid_input("Name is required"),
                  "Invalid input: Name is required", "Name is required", "invalid_input"},
        ErrorCase{"walk", WalkError::io("/p/x", IoError::from_os(ENOENT)),
                  "Directory traversal error: IO error for operation on /p/x: No such file or "
                  "directory (os error 2)",
                  "A file operation failed.", "walk_dir"},
        ErrorCase{"walk_loop", WalkError::loop("/p/a/l", "/p"),
                  "Directory traversal error: File system loop found: /p/a/l points to an "
                  "ancestor /p",
                  "A file operation failed.", "walk_dir"},
        ErrorCase{"database", AppError::database("no such table: nope"),
                  "Database error: no such table: nope",
                  "Something went wrong saving your data. Please try again.", "database"},
        ErrorCase{"internal", AppError::internal("boom"), "Internal error: boom",
                  "An unexpected error occurred. Please try again.", "internal"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(AppError, DebugFormQuotesThePayload) {
    // Quotes inside the payload must come out escaped; the raw string literal lets the expected
    // backslashes stand as they are.
    EXPECT_EQ(AppError::not_found("a \"b\"").debug(), R"(NotFound("a \"b\""))");
    EXPECT_EQ(AppError(IoError::from_os(EACCES)).debug(),
              R"(IoError(Os { code: 13, kind: PermissionDenied, message: "Permission denied" }))");
}

// A busy database is told by SQLite's result code, as the connection that
// meets another's write lock gets it; never by a message that reads alike.
TEST(AppError, ADatabaseFailureKeepsItsCause) {
    // Declared before the connections, so it is destroyed after both of them.
    testing::TempDir folder;
    const auto path = folder / "held.db";
    auto holder = sqlite::Connection::open(path).value();
    auto other = sqlite::Connection::open(path).value();
    // The table is created before BEGIN and so is already committed; within the open transaction
    // the second connection would not see it and would fail for another reason. BEGIN IMMEDIATE
    // takes the write lock at once, and without a COMMIT the holder keeps it.
    ASSERT_TRUE(holder.exec("CREATE TABLE t (x); BEGIN IMMEDIATE; INSERT INTO t VALUES (1);"));
    auto refused = other.exec("INSERT INTO t VALUES (2)");
    // Stops the test on an unexpected success, because the next line reads the error, which a
    // successful result does not have.
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(AppError(refused.error()).database_cause(), DatabaseCause::Busy);

    // SQLITE_BUSY_SNAPSHOT is an extended code, 517, whose low byte (517 & 0xff = 5) is
    // SQLITE_BUSY; comparing the whole code with SQLITE_BUSY would miss it. The factory rows that
    // repeat a text without its code or its own factory must come out as Other.
    const struct {
        AppError error;
        DatabaseCause cause;
    } cases[] = {
        {SqliteError{.code = SQLITE_LOCKED, .message = "database table is locked"},
         DatabaseCause::Busy},
        {SqliteError{.code = SQLITE_BUSY_SNAPSHOT, .message = "database is locked"},
         DatabaseCause::Busy},
        {SqliteError{.code = SQLITE_CONSTRAINT, .message = "UNIQUE constraint failed: t.x"},
         DatabaseCause::Other},
        {SqliteError{.code = SQLITE_FULL, .message = "database or disk is full"},
         DatabaseCause::Full},
        {AppError::database("database is locked"), DatabaseCause::Other},
        {AppError::no_rows("Query returned no rows"), DatabaseCause::NoRows},
        {AppError::not_found("no rows"), DatabaseCause::Other},
        {AppError::not_in_project("shot x not found"), DatabaseCause::NotInProject},
        {AppError::database("shot x not found"), DatabaseCause::Other},
        {AppError::no_project_database("Project database not found for 'p'"),
         DatabaseCause::NoDatabase},
        {AppError::not_found("Project database not found for 'p'"), DatabaseCause::Other},
    };
    // The rows have no names, so the display text tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(c.error.database_cause(), c.cause) << c.error.display();
    EXPECT_EQ(AppError::no_rows().display(), "Database error: Query returned no rows");
}

// A full disk is told by the OS error, SQLite's result code or a step that
// named it so; the words of a message are never read for it. The answer
// keeps its own kind, and a refusal's or a lack's record stands before it.
TEST(AppError, AFullDiskIsNamedInTheAnswersRecord) {
    // Has the same optional type as the record it is compared with, so a missing record and an
    // empty one stay different.
    const std::optional<std::string> full{Rejection::FULL_DISK_RECORD};
    // The encoder rows differ only in on_full_disk(), so that call alone must produce the record.
    // The caused_by rows show that a cause passes its full disk on to the outer error, while a
    // cause of another sort adds nothing. In the last row the lack's record must win even though
    // on_full_disk() is called after lacking().
    const struct {
        AppError error;
        ErrorKind kind;
        std::optional<std::string> record;
    } cases[] = {
        {IoError::from_os(ENOSPC), ErrorKind::Io, full},
        {IoError::from_os(EDQUOT), ErrorKind::Io, full},
        {IoError::from_os(ENOENT), ErrorKind::Io, std::nullopt},
        {SqliteError{.code = SQLITE_FULL, .message = "database or disk is full"},
         ErrorKind::Database, full},
        {SqliteError{.code = SQLITE_CONSTRAINT, .message = "UNIQUE constraint failed: t.x"},
         ErrorKind::Database, std::nullopt},
        {AppError::internal("AAC encoding failed. x.m4a: No space left on device").on_full_disk(),
         ErrorKind::Internal, full},
        {AppError::internal("AAC encoding failed. x.m4a: No space left on device"),
         ErrorKind::Internal, std::nullopt},
        {AppError::database("database or disk is full"), ErrorKind::Database, std::nullopt},
        {AppError::internal("the render did not finish")
             .caused_by(display_rejection(IoError::from_os(ENOSPC))),
         ErrorKind::Internal, full},
        {AppError::internal("the render did not finish")
             .caused_by(display_rejection(IoError::from_os(EACCES))),
         ErrorKind::Internal, std::nullopt},
        {AppError::internal("no player").lacking("audio_player").on_full_disk(),
         ErrorKind::Unavailable, R"({"what":"audio_player"})"},
    };
    for (const auto& c : cases) {
        const Rejection answered = display_rejection(c.error);
        EXPECT_EQ(answered.kind, c.kind) << c.error.display();
        EXPECT_EQ(answered.record, c.record) << c.error.display();
        // Compared with display() and not with a literal: the two must agree whether or not a
        // record goes along.
        EXPECT_EQ(answered.message, c.error.display());
    }
}

TEST(AppError, SentenceRoadReturnsOnlyTheSentence) {
    // The project name in the error's text must not reach the result; what is left is the sentence
    // the first table expects for not_found.
    EXPECT_EQ(app_error_to_ipc(AppError::not_found("Project 'x' not found")),
              "The requested item could not be found.");
}

}  // namespace
}  // namespace tolvane
