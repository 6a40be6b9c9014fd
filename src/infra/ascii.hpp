#pragma once
// ASCII-only character helpers for protocol text (hex escapes and digests,
// header and extension names), where locale and Unicode case rules must not apply.
// Pure; any thread.

#include <string>
#include <string_view>

namespace tolvane {

// The value of a hexadecimal digit of either case, or -1 for any other character.
int hex_value(char c);

// The letters a hexadecimal digit above 9 is written with.
enum class HexCase { Lower, Upper };

// The hexadecimal digit of `value`, which is below 16. Inline: the crypto
// library, which links without the rest of infra, writes its digests with it.
constexpr char hex_digit(unsigned value, HexCase letters) {
    const char ten = letters == HexCase::Lower ? 'a' : 'A';
    return static_cast<char>(value < 10 ? '0' + value : ten + (value - 10));
}

// `c` with A–Z lowered; every other byte as it is.
char ascii_lower(char c);

// `text` with A–Z lowered; every other byte (UTF-8 included) as it is.
std::string ascii_lower(std::string_view text);

// Whether `a` and `b` are equal once A–Z are lowered in both.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);

// `text` without the spaces and tabs at either end (the blanks that header
// values and key=value lines allow); other white space stays.
std::string_view trim_spaces_and_tabs(std::string_view text);

// Whether `text` begins with `prefix` once A–Z are lowered in both.
bool ascii_starts_with_ignoring_case(std::string_view text, std::string_view prefix);

// The ASCII letters A–Z and a–z, the digits 0–9, and both together; every
// other byte, UTF-8 included, is none of them. Inline: parsers call them on
// every byte.
constexpr bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alphanumeric(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}

}  // namespace tolvane
