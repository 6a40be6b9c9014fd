#pragma once
// Narration text turned into the form the zarozav engine phonemises. Markdown
// emphasis, typographic quotes and citation markers are removed or
// straightened, whitespace is collapsed, a fixed set of abbreviations is
// expanded and small whole numbers are spelled out in English words.
//
// Errors: none; the result may be empty. Threads: any (no state).

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane::local_tts {

// In order: "**" then "__" removed; curly single quotes become "'" and curly
// double quotes '"'; citation groups ("[" digits, spaces or commas "]") are
// dropped; whitespace runs become one space and the ends are trimmed;
// abbreviations ("Mr." -> "Mister", ... "approx." -> "approximately") are
// replaced as plain substrings; a word that is, or ends in, a whole number of
// at most 9999 (an optional "+", ASCII digits) has the number spelled out
// ("2024." -> "two thousand twenty-four.").
std::string preprocess_text(std::string_view text);

// A whole number in English words without "and": "zero", "forty-two",
// "one hundred one", "nine thousand nine hundred ninety-nine". Meant for 0 to
// 9999; larger values continue the thousands rule ("twelve thousand ...").
std::string number_to_words(std::uint32_t n);

}  // namespace tolvane::local_tts
