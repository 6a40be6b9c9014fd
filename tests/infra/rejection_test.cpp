#include "infra/rejection.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "infra/app_error.hpp"

namespace tolvane {
namespace {

// A failure the operating system reported is named a full disk's by its error
// number alone, in either category the standard library files it under; its
// text and its lack of a kind stay as they were.
TEST(Rejection, AnOsFailureIsAFullDisksByItsErrorNumber) {
    const std::optional<std::string> full{Rejection::FULL_DISK_RECORD};
    const struct {
        const char* what;
        std::error_code cause;
        std::optional<std::string> record;
    } cases[] = {
        {"ENOSPC", {ENOSPC, std::system_category()}, full},
        {"EDQUOT", {EDQUOT, std::system_category()}, full},
        {"generic ENOSPC", std::make_error_code(std::errc::no_space_on_device), full},
        {"EACCES", {EACCES, std::system_category()}, std::nullopt},
        {"EFBIG", {EFBIG, std::system_category()}, std::nullopt},
        {"no error", {}, std::nullopt},
        {"ENOSPC's number in another category", {ENOSPC, std::future_category()}, std::nullopt},
    };
    for (const auto& c : cases) {
        const Rejection made =
            Rejection::os_failure("Write error: No space left on device", c.cause);
        EXPECT_EQ(made.message, "Write error: No space left on device") << c.what;
        EXPECT_EQ(made.kind, std::nullopt) << c.what;
        EXPECT_EQ(made.record, c.record) << c.what;
    }
}

// SQLite's own words keep their text and no kind, with the cause their result
// code gives; a database or disk with no room left also carries the record of
// a full disk, told by the code alone.
TEST(Rejection, SqlitesWordsCarryTheirCauseAndAFullDisksRecord) {
    const std::optional<std::string> full{Rejection::FULL_DISK_RECORD};
    const struct {
        SqliteError error;
        DatabaseCause cause;
        std::optional<std::string> record;
    } cases[] = {
        {{.code = SQLITE_FULL, .message = "database or disk is full"}, DatabaseCause::Full, full},
        {{.code = SQLITE_BUSY, .message = "database is locked"}, DatabaseCause::Busy, std::nullopt},
        {{.code = SQLITE_READONLY, .message = "attempt to write a readonly database"},
         DatabaseCause::Other,
         std::nullopt},
        {{.code = SQLITE_IOERR_WRITE, .message = "database or disk is full"},
         DatabaseCause::Other,
         std::nullopt},
    };
    for (const auto& c : cases) {
        const Rejection made = Rejection::sqlite_words(c.error);
        EXPECT_EQ(made.message, c.error.message) << c.error.code;
        EXPECT_EQ(made.kind, std::nullopt) << c.error.code;
        EXPECT_EQ(made.database_cause, c.cause) << c.error.code;
        EXPECT_EQ(made.record, c.record) << c.error.code;
    }
}

// A failure an AppError describes, answered in a text of its own: the text
// as given, no kind, and the record of a full disk when the error was one's.
TEST(Rejection, AnAppErrorsFailureIsAFullDisksByItsCause) {
    const std::optional<std::string> full{Rejection::FULL_DISK_RECORD};
    const struct {
        const char* what;
        AppError cause;
        std::optional<std::string> record;
    } cases[] = {
        {"ENOSPC", IoError::from_os(ENOSPC), full},
        {"EDQUOT", IoError::from_os(EDQUOT), full},
        {"SQLITE_FULL", SqliteError{.code = SQLITE_FULL, .message = "database or disk is full"},
         full},
        {"named so", AppError::internal("encoder: out of room").on_full_disk(), full},
        {"EACCES", IoError::from_os(EACCES), std::nullopt},
        {"full disk's words", AppError::internal("No space left on device"), std::nullopt},
    };
    for (const auto& c : cases) {
        const Rejection made = Rejection::app_failure("failed to write: x", c.cause);
        EXPECT_EQ(made.message, "failed to write: x") << c.what;
        EXPECT_EQ(made.kind, std::nullopt) << c.what;
        EXPECT_EQ(made.record, c.record) << c.what;
    }
}

}  // namespace
}  // namespace tolvane
