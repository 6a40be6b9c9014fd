#pragma once
// Whether a failure answered a text of its own: the text expected, no kind,
// and the record of a full disk where a full disk caused it, none where
// another cause did; a step's rejection or a command's reply.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "infra/rejection.hpp"
#include "support/command_call.hpp"

namespace tolvane::testing {

enum class Cause { FullDisk, Other };

inline ::testing::AssertionResult is_own_text(std::string_view message,
                                              const std::optional<ErrorKind>& kind,
                                              const std::optional<std::string>& record,
                                              std::string_view text, Cause cause) {
    const std::optional<std::string> expected_record =
        cause == Cause::FullDisk ? std::optional<std::string>(Rejection::FULL_DISK_RECORD)
                                 : std::nullopt;
    if (message == text && !kind && record == expected_record) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "\"" << message << "\" of the kind " << (kind ? error_kind_name(*kind) : "none")
           << " with the record " << record.value_or("none") << ", not \"" << text
           << "\" of no kind with the record " << expected_record.value_or("none");
}

inline ::testing::AssertionResult is_own_text(const Rejection& failure, std::string_view text,
                                              Cause cause) {
    return is_own_text(failure.message, failure.kind, failure.record, text, cause);
}

// A command's reply: one answer, a failure, as above.
inline ::testing::AssertionResult is_own_text(const CommandReply& reply, std::string_view text,
                                              Cause cause) {
    if (reply.count != 1 || reply.ok) {
        return ::testing::AssertionFailure() << "answered " << reply.count << " times, last "
                                             << (reply.ok ? "with " : "refusing ") << reply.text;
    }
    return is_own_text(reply.text, reply.kind, reply.record, text, cause);
}

}  // namespace tolvane::testing
