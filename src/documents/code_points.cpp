#include "documents/code_points.hpp"

#include <unicode/utf8.h>

namespace tolvane::documents {

namespace {

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

CodePoint next_code_point(std::string_view text, std::size_t& offset) {
    UChar32 c = 0;
    auto at = static_cast<int32_t>(offset);
    U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), c);
    offset = static_cast<std::size_t>(at);
    return c < 0 ? INVALID_CODE_POINT : c;
}

CodePoint previous_code_point(std::string_view text, std::size_t& offset) {
    // A sequence is at most four bytes: back over its continuation bytes, then
    // decode forward and check that it ends where we started.
    std::size_t start = offset - 1;
    while (start > 0 && offset - start < 4 && is_continuation(text[start])) --start;
    std::size_t end = start;
    const CodePoint c = next_code_point(text, end);
    if (c == INVALID_CODE_POINT || end != offset) {
        offset -= 1;
        return INVALID_CODE_POINT;
    }
    offset = start;
    return c;
}

}  // namespace tolvane::documents
