#pragma once
// Unwrapping an AppError result in a test: the value, failing the test with
// the error's display text, or the display text of an expected failure.

#include <gtest/gtest.h>

#include <expected>
#include <stdexcept>
#include <string>
#include <utility>

#include "infra/app_error.hpp"

namespace tolvane::testing {

template <class T>
T value_of(std::expected<T, AppError> result) {
    EXPECT_TRUE(result) << result.error().display();
    if (!result) throw std::runtime_error(result.error().display());
    return std::move(*result);
}

template <class T>
std::string error_of(const std::expected<T, AppError>& result) {
    EXPECT_FALSE(result) << "expected a failure";
    return result ? std::string() : result.error().display();
}

}  // namespace tolvane::testing
