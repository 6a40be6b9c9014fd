/*
 * Turns tokens into one phoneme string, and such a string into padded vocabulary ids. Tokens that
 * neither the lexicon nor eSpeak can voice drop out silently.
 */
#include "local_tts/phonemes.hpp"

#include <optional>

#include "infra/ascii.hpp"
#include "infra/unicode_space.hpp"
#include "local_tts/espeak_fallback.hpp"
#include "local_tts/unicode_text.hpp"

namespace tolvane::local_tts {
namespace {

// Punctuation passes through only as a single byte; a lone multi-byte mark
// such as a dash is asked for like a word.
bool passes_through(const std::string& token) {
    return token.size() == 1 && !is_ascii_alphanumeric(token.front());
}

}  // namespace

std::string text_to_phonemes(const Lexicon& lexicon, std::span<const std::string> tokens) {
    std::string phonemes;
    for (const std::string& token : tokens) {
        if (passes_through(token)) {
            phonemes += token;
            continue;
        }
        // Declared out here because `word` may view its text until the append below.
        std::optional<std::string> fallback;
        std::string_view word;
        // A known word with an empty text ends here and stays silent; eSpeak is not asked.
        if (const auto known = lexicon.lookup(token)) {
            word = *known;
        } else if ((fallback = espeak_phonemes(token))) {
            word = *fallback;
        }
        if (word.empty()) continue;
        // Only words get a space before them: word A, a comma and word B give "A, B".
        if (!phonemes.empty() && phonemes.back() != ' ') phonemes += ' ';
        phonemes += word;
    }
    return std::string(trim_unicode_space(phonemes));
}

std::vector<std::int64_t> phonemes_to_ids(const Vocab& vocab, std::string_view phonemes) {
    std::vector<std::int64_t> ids{PAD_ID};
    // The leading pad is already counted, so `<=` admits up to MAX_PHONEME_IDS ids between the two
    // pads. Characters outside the vocabulary are skipped and use up no room.
    for (std::size_t at = 0; at < phonemes.size() && ids.size() <= MAX_PHONEME_IDS;) {
        const std::size_t length = character_at(phonemes, at).length;
        if (const auto id = vocab.id_of(phonemes.substr(at, length))) ids.push_back(*id);
        at += length;
    }
    ids.push_back(PAD_ID);
    return ids;
}

}  // namespace tolvane::local_tts
