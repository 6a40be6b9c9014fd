#pragma once
// Whether a failure is of the kind unavailable and names what it lacked, as
// its record does on the wire.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "infra/rejection.hpp"

namespace tolvane::testing {

inline ::testing::AssertionResult lacks(const Rejection& rejection, std::string_view what) {
    const std::string record = R"({"what":")" + std::string(what) + R"("})";
    if (rejection.kind == ErrorKind::Unavailable && rejection.record == record) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "\"" << rejection.message << "\" is of the kind "
           << (rejection.kind ? error_kind_name(*rejection.kind) : "none") << " with the record "
           << rejection.record.value_or("none") << ", not unavailable with " << record;
}

}  // namespace tolvane::testing
