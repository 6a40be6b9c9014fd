#pragma once
// The codec's internal failure and the reader error texts shared by both
// readers and the templates. These are the texts callers compare byte for
// byte, so they are built in one place.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::json {

// Thrown inside the codec only; the public entry points turn it into JsonError.
struct Failure {
    std::string message;
    std::size_t line = 0;  // 0: no position yet
    std::size_t column = 0;
};

// Fails without a position; the enclosing container assigns one.
[[noreturn]] void fail(std::string message);

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "invalid length 1, expected struct X with 2 elements"
std::string invalid_length(std::size_t length, std::string_view expected);
// "unknown variant `v`, expected one of `a`, `b`, `c`"
std::string unknown_variant(std::string_view value, std::span<const std::string_view> names);

}  // namespace tolvane::json
