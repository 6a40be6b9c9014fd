#pragma once
// Base64 in the standard alphabet with padding (RFC 4648, section 4): the
// script hashes of the security policy, minisign keys and signatures.
// Threads: any.

#include <expected>
#include <string>
#include <string_view>

namespace tolvane::crypto {

enum class Base64Error {
    BadLength,     // the text is not a whole number of 4-character groups
    BadCharacter,  // a character outside the alphabet, or "=" anywhere but the last two places
};

// Never fails.
std::string base64_encode(std::string_view bytes);

// The bytes the text stands for; the empty text is the empty string. No white
// space is skipped: a caller reading a line trims it first.
std::expected<std::string, Base64Error> base64_decode(std::string_view text);

}  // namespace tolvane::crypto
