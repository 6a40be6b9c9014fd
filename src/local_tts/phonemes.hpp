#pragma once
// From word tokens to the zarozav model's input: the phoneme text of a
// sentence (lexicon first, espeak-ng for the words it lacks) and its token ids.
// Neither fails: what cannot be voiced or has no id simply drops out.
//
// text_to_phonemes may call into espeak-ng, so it runs under the engine lock;
// phonemes_to_ids runs on any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "local_tts/lexicon.hpp"
#include "local_tts/vocab.hpp"

namespace tolvane::local_tts {

// The id that frames every sequence.
inline constexpr std::int64_t PAD_ID = 0;
// Phoneme ids kept between the two pads: the model reads at most 512 ids.
inline constexpr std::size_t MAX_PHONEME_IDS = 510;

// Single-byte punctuation ("," "!" "'") sticks to what precedes it; every
// other token is a word, voiced by the lexicon, else by espeak-ng, and set off
// by one space. The result is trimmed.
std::string text_to_phonemes(const Lexicon& lexicon, std::span<const std::string> tokens);

// The pad, the ids of the text's characters that the vocabulary knows (the
// first 510 of them), and the pad again.
std::vector<std::int64_t> phonemes_to_ids(const Vocab& vocab, std::string_view phonemes);

}  // namespace tolvane::local_tts
