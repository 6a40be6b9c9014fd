#include "infra/rejection.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <optional>
#include <string>
#include <system_error>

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

}  // namespace
}  // namespace tolvane
