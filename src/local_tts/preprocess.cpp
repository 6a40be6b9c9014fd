#include "local_tts/preprocess.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "infra/ascii.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::local_tts {
namespace {

constexpr std::array<std::string_view, 20> UNITS = {
    "",         "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<std::string_view, 10> TENS = {"",      "",      "twenty",  "thirty", "forty",
                                                   "fifty", "sixty", "seventy", "eighty", "ninety"};

struct Abbreviation {
    std::string_view pattern;
    std::string_view replacement;
};

// Applied in this order, each to every occurrence, with no word-boundary test.
constexpr std::array<Abbreviation, 11> ABBREVIATIONS = {{
    {"Mr.", "Mister"},
    {"Mrs.", "Missus"},
    {"Ms.", "Miss"},
    {"Dr.", "Doctor"},
    {"Prof.", "Professor"},
    {"Jr.", "Junior"},
    {"Sr.", "Senior"},
    {"St.", "Saint"},
    {"vs.", "versus"},
    {"etc.", "etcetera"},
    {"approx.", "approximately"},
}};

void append_number_words(std::string& out, std::uint32_t n) {
    if (n == 0) {
        out += "zero";
    } else if (n < 20) {
        out += UNITS[n];
    } else if (n < 100) {
        out += TENS[n / 10];
        if (n % 10 != 0) {
            out += '-';
            out += UNITS[n % 10];
        }
    } else if (n < 1000) {
        out += UNITS[n / 100];
        out += " hundred";
        if (n % 100 != 0) {
            out += ' ';
            append_number_words(out, n % 100);
        }
    } else {
        append_number_words(out, n / 1000);
        out += " thousand";
        if (n % 1000 != 0) {
            out += ' ';
            append_number_words(out, n % 1000);
        }
    }
}

// The steps below shrink the text, so each compacts it in place: the write
// position never passes the read position.

// Every occurrence of a two-byte pattern, found left to right without overlap, removed.
void remove_pairs(std::string& text, std::string_view pair) {
    std::size_t write = 0;
    for (std::size_t read = 0; read < text.size();) {
        if (text.compare(read, pair.size(), pair) == 0) {
            read += pair.size();
        } else {
            text[write++] = text[read++];
        }
    }
    text.resize(write);
}

// U+2018 and U+2019 (E2 80 98/99) become "'", U+201C and U+201D (E2 80 9C/9D) '"'.
void straighten_quotes(std::string& text) {
    std::size_t write = 0;
    for (std::size_t read = 0; read < text.size();) {
        if (text.compare(read, 2, "\xE2\x80") == 0 && read + 2 < text.size()) {
            const char last = text[read + 2];
            if (last == '\x98' || last == '\x99' || last == '\x9C' || last == '\x9D') {
                text[write++] = last == '\x98' || last == '\x99' ? '\'' : '"';
                read += 3;
                continue;
            }
        }
        text[write++] = text[read++];
    }
    text.resize(write);
}

// "[" ... "]" holding only digits, spaces and commas (at least one) is dropped;
// any other "[" stays and the scan goes on right after it.
void drop_citations(std::string& text) {
    std::size_t write = 0;
    std::size_t close = 0;  // the first "]" at or after the scan position, cached
    for (std::size_t read = 0; read < text.size();) {
        if (text[read] == '[') {
            if (close != std::string::npos && close <= read) close = text.find(']', read + 1);
            if (close != std::string::npos && close > read + 1 &&
                std::all_of(text.begin() + static_cast<std::ptrdiff_t>(read + 1),
                            text.begin() + static_cast<std::ptrdiff_t>(close),
                            [](char c) { return is_ascii_digit(c) || c == ' ' || c == ','; })) {
                read = close + 1;
                continue;
            }
        }
        text[write++] = text[read++];
    }
    text.resize(write);
}

void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
    }
}

// The value of an optional "+" and one or more digits when it is at most 9999.
std::optional<std::uint32_t> small_number(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : word) {
        if (!is_ascii_digit(c)) return std::nullopt;
        // Saturates past 9999, so long runs of digits cannot overflow.
        value = std::min(value * 10 + static_cast<std::uint32_t>(c - '0'), 10'000u);
    }
    if (value > 9999) return std::nullopt;
    return value;
}

// A word that is a small number, or one whose text up to its last digit is,
// with that number spelled out; any other word unchanged.
void append_spelled_word(std::string& out, std::string_view word) {
    if (const auto whole = small_number(word)) {
        append_number_words(out, *whole);
        return;
    }
    const std::size_t last_digit = word.find_last_of("0123456789");
    const auto prefix = last_digit == std::string_view::npos
                            ? std::nullopt
                            : small_number(word.substr(0, last_digit + 1));
    if (!prefix) {
        out += word;
        return;
    }
    append_number_words(out, *prefix);
    out += word.substr(last_digit + 1);
}

}  // namespace

std::string number_to_words(std::uint32_t n) {
    std::string words;
    append_number_words(words, n);
    return words;
}

std::string preprocess_text(std::string_view input) {
    std::string text(input);
    remove_pairs(text, "**");
    remove_pairs(text, "__");
    straighten_quotes(text);
    drop_citations(text);

    // Collapsing whitespace, expanding abbreviations and spelling numbers
    // share one pass over the words: no pattern holds a space and no
    // replacement makes one, so each word can be finished on its own. The
    // words joined by single spaces are already trimmed.
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::string expanded;
    const std::string_view view(text);
    for (std::size_t at = 0; at < view.size();) {
        if (const std::size_t space = space_length_at(view, at, SpaceSet::WhiteSpace)) {
            at += space;
            continue;
        }
        std::size_t end = at;
        while (end < view.size() && space_length_at(view, end, SpaceSet::WhiteSpace) == 0) ++end;
        std::string_view word = view.substr(at, end - at);
        at = end;
        if (word.find('.') != std::string_view::npos) {
            expanded.assign(word);
            for (const auto& [pattern, replacement] : ABBREVIATIONS) {
                replace_all(expanded, pattern, replacement);
            }
            word = expanded;
        }
        if (!out.empty()) out += ' ';
        append_spelled_word(out, word);
    }
    return out;
}

}  // namespace tolvane::local_tts
