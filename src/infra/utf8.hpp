#pragma once
// UTF-8 checks for text read from disk and for the file system's names.
// Invalid sequences follow the usual rule: each maximal invalid prefix becomes
// one U+FFFD in the lossy conversion.

#include <string>
#include <string_view>

namespace tolvane::utf8 {

bool is_valid(std::string_view bytes);

// A byte that continues a character (10xxxxxx): no character starts there.
constexpr bool is_continuation_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The longest start of `text` of at most `bytes` bytes that ends on a
// character boundary.
constexpr std::string_view prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && is_continuation_byte(text[bytes])) --bytes;
    return text.substr(0, bytes);
}

// The longest end of `text` of at most `bytes` bytes that starts on a
// character boundary.
constexpr std::string_view suffix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t start = text.size() - bytes;
    while (start < text.size() && is_continuation_byte(text[start])) ++start;
    return text.substr(start);
}

// The first `count` characters (Unicode scalar values, not bytes) of `text`.
constexpr std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < count; ++seen) {
        ++end;
        while (end < text.size() && is_continuation_byte(text[end])) ++end;
    }
    return text.substr(0, end);
}

// The text with every invalid sequence replaced by U+FFFD.
std::string to_lossy(std::string_view bytes);

}  // namespace tolvane::utf8
