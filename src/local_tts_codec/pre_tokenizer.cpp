#include "local_tts_codec/pre_tokenizer.hpp"

#include <array>

#include "infra/regex.hpp"

namespace tolvane::local_tts_codec {
namespace {

const regex::Regex& pattern_of(PreTokenizerKind kind) {
    // The patterns are compiled once, on first use. (*UCP) makes \w and \s follow Unicode
    // properties, so accented letters count as word characters. Whitespace cuts "a-b!" into a, -,
    // b and !; WhitespaceSplit keeps it whole.
    static const regex::Regex whitespace = regex::Regex::compile_constant(R"((*UCP)\w+|[^\w\s]+)");
    static const regex::Regex whitespace_split = regex::Regex::compile_constant(R"((*UCP)\S+)");
    // Two spaces between a and b give three pieces, "a", " " and " b": the look-ahead leaves the
    // last space for the word after it.
    static const regex::Regex byte_level = regex::Regex::compile_constant(
        R"((*UCP)'s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)");
    switch (kind) {
        case PreTokenizerKind::Whitespace:
            return whitespace;
        case PreTokenizerKind::WhitespaceSplit:
            return whitespace_split;
        case PreTokenizerKind::ByteLevel:
            return byte_level;
    }
    return whitespace;
}

void append_matches(std::string_view text, const regex::Regex& pattern,
                    std::vector<std::string>& words) {
    for (std::size_t start = 0; start <= text.size();) {
        const auto match = pattern.find(text, start);
        if (!match) break;
        // A match of no length would be found again at the same place, so the search moves on by
        // one byte to be sure of ending.
        if (match->end() == match->begin()) {
            start = match->end() + 1;
            continue;
        }
        words.emplace_back(match->whole());
        start = match->end();
    }
}

// Printable stand-ins for the 256 byte values: printable Latin-1 bytes stand
// for themselves, the rest take code points from U+0100 on, in byte order.
const std::array<std::string, 256>& byte_characters() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> characters;
        unsigned next = 256;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const bool printable = (byte >= '!' && byte <= '~') || (byte >= 0xA1 && byte <= 0xAC) ||
                                   (byte >= 0xAE && byte <= 0xFF);
            // The space, 0x20, is the 33rd byte without a printable form and gets U+0120, written
            // as 0xC4 0xA0. The last code handed out is U+0143, so two UTF-8 bytes suffice.
            const unsigned code = printable ? byte : next++;
            std::string& out = characters[byte];
            if (code < 0x80) {
                out.push_back(static_cast<char>(code));
            } else {
                out.push_back(static_cast<char>(0xC0 | (code >> 6)));
                out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
        }
        return characters;
    }();
    return table;
}

std::vector<std::string> apply_step(const std::vector<std::string>& words,
                                    const PreTokenizerStep& step) {
    std::vector<std::string> out;
    for (const std::string& word : words) {
        if (step.kind != PreTokenizerKind::ByteLevel) {
            append_matches(word, pattern_of(step.kind), out);
            continue;
        }
        std::string text = word;
        if (step.add_prefix_space && !text.starts_with(' ')) text.insert(0, 1, ' ');
        std::vector<std::string> pieces;
        if (step.use_regex) {
            append_matches(text, pattern_of(step.kind), pieces);
        } else {
            pieces.push_back(std::move(text));
        }
        for (const std::string& piece : pieces) {
            std::string mapped;
            for (const char byte : piece)
                mapped += byte_characters()[static_cast<unsigned char>(byte)];
            out.push_back(std::move(mapped));
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> pre_tokenize(std::string_view text,
                                      const std::vector<PreTokenizerStep>& steps) {
    std::vector<std::string> words{std::string(text)};
    for (const PreTokenizerStep& step : steps) words = apply_step(words, step);
    // Without steps nothing else would drop the empty word made from empty text.
    if (steps.empty() && text.empty()) words.clear();
    return words;
}

}  // namespace tolvane::local_tts_codec
