#pragma once
// Cuts preprocessed text into the tokens the phoneme stage voices: words
// (maximal runs of letters and numbers of any script, the apostrophe and the
// hyphen-minus) and single punctuation characters (anything else that is not
// Unicode White_Space). "Don't stop—now!" gives "Don't", "stop", "—", "now",
// "!". Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::local_tts {

std::vector<std::string> tokenize_for_phonemes(std::string_view text);

}  // namespace tolvane::local_tts
