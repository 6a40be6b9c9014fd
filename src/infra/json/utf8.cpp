#include "infra/json/utf8.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "infra/ascii.hpp"
#include "infra/json/escape.hpp"

namespace tolvane::json {

namespace {

// Length of the valid sequence starting at `i`, or 0 with `bad` set to the
// length of the maximal prefix of a valid sequence (at least 1).
std::size_t sequence_at(std::string_view text, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    bad = 1;
    if (b0 < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= text.size()) return 0;
        unsigned char b = byte(i + k);
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
        bad = k + 1;
    }
    return need + 1;
}

// The first position at or after `i` that holds a byte above 0x7F, or the end;
// eight bytes are tested at a time, as most text is ASCII.
std::size_t end_of_ascii_run(std::string_view text, std::size_t i) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
    while (i + sizeof(std::uint64_t) <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & HIGH_BITS) != 0) break;
        i += sizeof word;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Bytes that go into a JSON string as they are, without escaping or checking.
constexpr auto PLAIN_ASCII = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
    return table;
}();

constexpr bool is_plain_ascii(unsigned char c) {
    return PLAIN_ASCII[c];
}

// Appends the sequence at `i`, or U+FFFD for its maximal invalid prefix;
// returns the bytes taken.
std::size_t append_sequence(std::string& out, std::string_view text, std::size_t i) {
    std::size_t bad = 0;
    const std::size_t n = sequence_at(text, i, bad);
    if (n == 0) {
        out += REPLACEMENT;
        return bad;
    }
    out.append(text, i, n);
    return n;
}

}  // namespace

std::size_t valid_sequence_length(std::string_view text, std::size_t at) {
    std::size_t bad = 0;
    return sequence_at(text, at, bad);
}

void append_code_point(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_valid_utf8(std::string_view text) {
    std::size_t bad = 0;
    for (std::size_t i = 0; i < text.size();) {
        i = end_of_ascii_run(text, i);
        if (i == text.size()) break;
        std::size_t n = sequence_at(text, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text) {
    if (is_valid_utf8(text)) return std::string(text);
    std::string out;
    for (std::size_t i = 0; i < text.size();) i += append_sequence(out, text, i);
    return out;
}

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of bytes that need neither escaping nor checking go over at once.
        std::size_t plain = i;
        while (plain < text.size() && is_plain_ascii(static_cast<unsigned char>(text[plain]))) {
            ++plain;
        }
        if (plain > i) {
            out.append(text.data() + i, plain - i);
            i = plain;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            i += append_sequence(out, text, i);
            continue;
        }
        if (std::string_view escape = shared_escape(c); !escape.empty()) {
            out += escape;
        } else if (c == '\b') {
            out += "\\b";
        } else if (c == '\f') {
            out += "\\f";
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex_digit(c >> 4, HexCase::Lower);
            out += hex_digit(c & 0xF, HexCase::Lower);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

}  // namespace tolvane::json
