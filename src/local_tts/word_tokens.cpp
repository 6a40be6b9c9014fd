/*
 * Scans once from left to right with two offsets: `at` is the character being read, `word_start`
 * the beginning of the word not yet stored. White space and punctuation both store that word and
 * move `word_start` past themselves.
 */
#include "local_tts/word_tokens.hpp"

#include "infra/unicode_space.hpp"
#include "local_tts/unicode_text.hpp"

namespace tolvane::local_tts {
namespace {

bool is_word_character(char32_t c) {
    return c == U'\'' || c == U'-' || is_alphanumeric(c);
}

}  // namespace

std::vector<std::string> tokenize_for_phonemes(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t word_start = 0;
    std::size_t at = 0;
    const auto end_word = [&] {
        // Nothing is stored for an empty stretch, as between a comma and the space after it.
        if (at > word_start) tokens.emplace_back(text.substr(word_start, at - word_start));
    };
    while (at < text.size()) {
        if (const std::size_t space = space_length_at(text, at, SpaceSet::WhiteSpace); space > 0) {
            end_word();
            at += space;
            word_start = at;
            continue;
        }
        const Character c = character_at(text, at);
        if (!is_word_character(c.value)) {
            end_word();
            tokens.emplace_back(text.substr(at, c.length));
            word_start = at + c.length;
        }
        at += c.length;
    }
    end_word();
    return tokens;
}

}  // namespace tolvane::local_tts
