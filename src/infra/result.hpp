#pragma once
// The result type of fallible operations and the TRY propagation macro.

#include <expected>
#include <utility>

#include "infra/app_error.hpp"

namespace tolvane {

template <class T>
using Result = std::expected<T, AppError>;

// A plain-text error (the path guard's refusals, command texts).
template <class T>
using TextResult = std::expected<T, std::string>;

}  // namespace tolvane

// Evaluates a std::expected; on error returns it from the enclosing function
// (converted to that function's error type), otherwise yields the value.
// Never use it after the first member of a braced initialiser: g++ does not
// destroy the members already built when the statement expression returns.
#define TRY(...)                                                            \
    ({                                                                      \
        auto&& tolvane_try_result_ = (__VA_ARGS__);                         \
        if (!tolvane_try_result_) [[unlikely]]                              \
            return std::unexpected(std::move(tolvane_try_result_).error()); \
        std::move(tolvane_try_result_).value();                             \
    })
