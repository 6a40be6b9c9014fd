#pragma once
// "invalid type: ..., expected ..." and "invalid value: ..., expected ...":
// how both readers name what they found instead of what was wanted.

#include <cstdint>
#include <string>
#include <string_view>

#include "infra/json/reader.hpp"

namespace tolvane::json {

struct Number {
    enum class Kind { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;  // negative values only
    double f = 0;

    // The value as a float, whichever way it was written.
    double as_double() const {
        switch (kind) {
            case Kind::Unsigned:
                return static_cast<double>(u);
            case Kind::Signed:
                return static_cast<double>(i);
            case Kind::Float:
                break;
        }
        return f;
    }
};

// "integer `5`", "floating point `1.5`"
std::string describe(const Number& number);
// string "a\"b"
std::string describe_string(std::string_view text);
std::string invalid_type(std::string_view found, std::string_view expected);
std::string_view kind_name(IntKind kind);
// Empty when `number` fits `kind`, else the error text.
std::string integer_mismatch(const Number& number, IntKind kind);

}  // namespace tolvane::json
