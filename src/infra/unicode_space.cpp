#include "infra/unicode_space.hpp"

namespace tolvane {

std::size_t space_length_at(std::string_view text, std::size_t offset, SpaceSet set) {
    const auto byte = [&](std::size_t i) {
        return offset + i < text.size() ? static_cast<unsigned char>(text[offset + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead == 0x20 || (lead >= 0x09 && lead <= 0x0D)) return 1;
    switch (lead) {
        case 0xC2:  // U+0085, U+00A0
            return byte(1) == 0xA0 || (byte(1) == 0x85 && set == SpaceSet::WhiteSpace) ? 2 : 0;
        case 0xE1:  // U+1680
            return byte(1) == 0x9A && byte(2) == 0x80 ? 3 : 0;
        case 0xE2: {  // U+2000-200A, U+2028, U+2029, U+202F, U+205F
            const unsigned char third = byte(2);
            if (byte(1) == 0x80) {
                return third >= 0x80 &&
                               (third <= 0x8A || third == 0xA8 || third == 0xA9 || third == 0xAF)
                           ? 3
                           : 0;
            }
            return byte(1) == 0x81 && third == 0x9F ? 3 : 0;
        }
        case 0xE3:  // U+3000
            return byte(1) == 0x80 && byte(2) == 0x80 ? 3 : 0;
        case 0xEF:  // U+FEFF
            return set == SpaceSet::Trimmable && byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
        default:
            return 0;
    }
}

std::string_view trim_unicode_space(std::string_view text, SpaceSet set) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = space_length_at(text, begin, set);
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        const std::size_t length = space_length_at(text, at, set);
        if (length == 0) {
            end = ++at;
        } else {
            at += length;
        }
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) {
    return trim_unicode_space(text).empty();
}

}  // namespace tolvane
