#pragma once
// The engine's plain progress lines: "[local_tts] " and the text, written as
// one piece and flushed, so lines of tasks running at once never interleave.

#include <ostream>
#include <string>
#include <string_view>

namespace tolvane::local_tts {

inline void print_progress(std::ostream& out, std::string_view text) {
    out << ("[local_tts] " + std::string(text) + "\n") << std::flush;
}

}  // namespace tolvane::local_tts
