/*
 * Decodes in a single pass from left to right, copying whatever is not a complete escape.
 */
#include "infra/percent_decode.hpp"

#include "infra/ascii.hpp"

namespace tolvane {

std::string percent_decode(std::string_view text, PlusSign plus) {
    std::string decoded;
    // Decoding never lengthens the text, so one reservation is enough.
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus == PlusSign::Space) {
            decoded.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A".
            decoded.push_back(
                static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            // Decoded bytes are not read again: "%2541" gives "%41".
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

}  // namespace tolvane
