/*
 * Builds the message texts for a value that was read but cannot be used. A number or string is
 * first put into words, and that text then goes into an "invalid type" or "invalid value"
 * sentence. The integer check treats a float as a wrong type and only then looks at the range.
 * Nothing here throws or keeps state: the caller raises the error, and an empty text means there
 * is none.
 */
#include "infra/json/mismatch.hpp"

#include <cstdio>
#include <limits>

#include "infra/ascii.hpp"
#include "infra/json/escape.hpp"
#include "infra/json/number_text.hpp"

namespace tolvane::json {

std::string describe(const Number& number) {
    switch (number.kind) {
        case Number::Kind::Unsigned:
            return "integer `" + std::to_string(number.u) + "`";
        case Number::Kind::Signed:
            return "integer `" + std::to_string(number.i) + "`";
        case Number::Kind::Float:
            break;
    }
    // append_f64 keeps ".0" on a whole number, so the float 2 shows as `2.0` and cannot be taken
    // for integer `2`.
    std::string text = "floating point `";
    append_f64(text, number.f);
    return text + "`";
}

std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::string_view escape = shared_escape(c); !escape.empty()) {
            out += escape;
        } else if (c == '\0') {
            out += "\\0";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u{";
            if (c >= 0x10) out += hex_digit(c >> 4, HexCase::Lower);
            out += hex_digit(c & 0xF, HexCase::Lower);
            out += '}';
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string_view kind_name(IntKind kind) {
    switch (kind) {
        case IntKind::I8:
            return "i8";
        case IntKind::I16:
            return "i16";
        case IntKind::I32:
            return "i32";
        case IntKind::I64:
            return "i64";
        case IntKind::U8:
            return "u8";
        case IntKind::U16:
            return "u16";
        case IntKind::U32:
            return "u32";
        case IntKind::U64:
            return "u64";
    }
    return "";
}

std::string integer_mismatch(const Number& number, IntKind kind) {
    if (number.kind == Number::Kind::Float) return invalid_type(describe(number), kind_name(kind));
    std::int64_t min = 0;
    std::uint64_t max = 0;
    switch (kind) {
        case IntKind::I8:
            min = INT8_MIN;
            max = INT8_MAX;
            break;
        case IntKind::I16:
            min = INT16_MIN;
            max = INT16_MAX;
            break;
        case IntKind::I32:
            min = INT32_MIN;
            max = INT32_MAX;
            break;
        case IntKind::I64:
            min = INT64_MIN;
            max = INT64_MAX;
            break;
        case IntKind::U8:
            max = UINT8_MAX;
            break;
        case IntKind::U16:
            max = UINT16_MAX;
            break;
        case IntKind::U32:
            max = UINT32_MAX;
            break;
        case IntKind::U64:
            max = UINT64_MAX;
            break;
    }
    // One bound is enough: an Unsigned number cannot lie below min, and a Signed one is never
    // above zero. For u8, 300 > 255 fails; -1 fails too, because min stays 0 for the unsigned
    // kinds.
    bool fits = number.kind == Number::Kind::Unsigned ? number.u <= max : number.i >= min;
    if (fits) return {};
    return "invalid value: " + describe(number) + ", expected " + std::string(kind_name(kind));
}

}  // namespace tolvane::json
