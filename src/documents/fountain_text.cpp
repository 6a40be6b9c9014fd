/*
 * Answers the screenplay rules' questions about letters and case in UTF-8 text with the help of
 * ICU. The two tests walk the text with next_code_point, which moves the position on itself;
 * upper_case_prefix converts to UTF-16 and back, the form ICU's string case mapping works on.
 */
#include "documents/fountain_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "documents/code_points.hpp"

namespace tolvane::documents::fountain {

namespace {

bool is_alphabetic(CodePoint c) {
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

}  // namespace

bool is_all_capitals(std::string_view text) {
    if (text.empty()) return false;
    std::size_t at = 0;
    while (at < text.size()) {
        const CodePoint c = next_code_point(text, at);
        if (c >= 'a' && c <= 'z') return false;
        // "É" passes, but a letter without case, such as a Chinese character, lacks the Uppercase
        // property and fails the text.
        if (c >= 0x80 && is_alphabetic(c) && !u_hasBinaryProperty(c, UCHAR_UPPERCASE)) return false;
    }
    return true;
}

bool has_letter(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size())
        if (is_alphabetic(next_code_point(text, at))) return true;
    return false;
}

std::string upper_case_prefix(std::string_view text, std::size_t code_points) {
    // Finds the byte where the prefix ends by stepping over whole code points, so no character is
    // cut.
    std::size_t end = 0;
    for (std::size_t count = 0; count < code_points && end < text.size(); ++count)
        next_code_point(text, end);
    UErrorCode status = U_ZERO_ERROR;
    std::vector<UChar> wide(2 * end + 2);
    int32_t wide_length = 0;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &wide_length, text.data(),
                         static_cast<int32_t>(end), 0xFFFD, nullptr, &status);
    // A failure gives an empty text, which matches no scene prefix.
    if (U_FAILURE(status)) return {};
    // Full case mapping grows a character to at most three.
    std::vector<UChar> upper(3 * static_cast<std::size_t>(wide_length) + 2);
    const int32_t upper_length = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()),
                                              wide.data(), wide_length, "", &status);
    if (U_FAILURE(status)) return {};
    // A UTF-16 unit needs at most three bytes in UTF-8, so this has room to spare until the resize
    // below.
    std::string out(4 * static_cast<std::size_t>(upper_length) + 4, '\0');
    int32_t out_length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, upper.data(),
                upper_length, &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

}  // namespace tolvane::documents::fountain
