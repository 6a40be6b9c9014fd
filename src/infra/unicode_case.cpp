#include "infra/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>

#include "infra/ascii.hpp"

namespace tolvane {

std::string lower_case(std::string_view text) {
    // Most text is ASCII and some callers lower on every keystroke: plain ASCII
    // skips the round trip through UTF-16, with the same result.
    if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return ascii_lower(text);
    }
    std::string lower;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lower);
    return lower;
}

}  // namespace tolvane
