/*
 * Converts UTF-8 to UTF-16, lower-cases it under the root locale, so the machine's language has no
 * influence, and converts it back.
 */
#include "autocomplete/lower_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tolvane::autocomplete {

std::string lower_case(std::string_view text) {
    std::string lower;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(lower);
    return lower;
}

}  // namespace tolvane::autocomplete
