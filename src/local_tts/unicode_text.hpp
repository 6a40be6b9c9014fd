#pragma once
// The character questions the phoneme stages ask of UTF-8 text: where the next
// character ends, whether it is a letter or a number, and the text's lower
// case. The one place this module calls ICU. Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::local_tts {

// One character of a UTF-8 text: its scalar value and the bytes it takes. An
// invalid sequence reads as U+FFFD spanning the bytes ICU skips.
struct Character {
    char32_t value;
    std::size_t length;
};

// The character that starts at text[offset]; offset < text.size().
Character character_at(std::string_view text, std::size_t offset);

// Alphabetic (the Unicode property) or numeric (Nd, Nl, No), in any script.
bool is_alphanumeric(char32_t c);

}  // namespace tolvane::local_tts
