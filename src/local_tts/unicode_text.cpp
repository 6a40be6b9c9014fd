/*
 * Decodes and classifies single characters with ICU, keeping no state, so a caller walks a text by
 * adding each returned length to its offset.
 */
#include "local_tts/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace tolvane::local_tts {

Character character_at(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    auto at = static_cast<std::int32_t>(offset);
    UChar32 c = 0;
    U8_NEXT(bytes, at, size, c);
    // U8_NEXT has moved `at` past the character and leaves c negative for an invalid sequence.
    return {c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), static_cast<std::size_t>(at) - offset};
}

bool is_alphanumeric(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    constexpr std::uint32_t NUMERIC = U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK;
    return u_hasBinaryProperty(code, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(code) & NUMERIC) != 0;
}

}  // namespace tolvane::local_tts
