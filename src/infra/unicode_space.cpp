#include "infra/unicode_space.hpp"

namespace tolvane {
namespace {

bool is_ascii_space(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace

std::size_t space_length_at(std::string_view text, std::size_t offset, SpaceSet set) {
    const auto byte = [&](std::size_t i) {
        return offset + i < text.size() ? static_cast<unsigned char>(text[offset + i]) : 0;
    };
    const unsigned char lead = byte(0);
    if (is_ascii_space(static_cast<char>(lead))) return 1;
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

namespace {

bool is_ascii(char byte) {
    return static_cast<unsigned char>(byte) < 0x80;
}

// Where the kept text ends, found from the back. Every character of the sets
// beyond ASCII is made of bytes of 0x80 and above, so an ASCII byte is never
// inside one: a forward scan is aligned at each of them, and only a run of
// non-ASCII bytes needs the scan that the front of the text gets.
std::size_t kept_end(std::string_view text, std::size_t begin, SpaceSet set) {
    std::size_t end = text.size();
    while (true) {
        while (end > begin && is_ascii_space(text[end - 1])) --end;
        if (end == begin || is_ascii(text[end - 1])) return end;
        std::size_t run = end;
        while (run > begin && !is_ascii(text[run - 1])) --run;
        const std::string_view scanned = text.substr(0, end);
        std::size_t kept = run;
        for (std::size_t at = run; at < end;) {
            const std::size_t length = space_length_at(scanned, at, set);
            if (length == 0) {
                kept = ++at;
            } else {
                at += length;
            }
        }
        if (kept > run) return kept;
        end = run;
    }
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text, SpaceSet set) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = space_length_at(text, begin, set);
        if (length == 0) break;
        begin += length;
    }
    return text.substr(begin, kept_end(text, begin, set) - begin);
}

bool is_blank(std::string_view text) {
    return trim_unicode_space(text).empty();
}

}  // namespace tolvane
