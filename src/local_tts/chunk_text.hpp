#pragma once
// Long text cut into pieces a single model run can voice: whole sentences
// packed into chunks of at most `limit` bytes of UTF-8, and a sentence as long
// as the limit or longer cut at its commas and dashes. The zarozav engine and
// spoken messages use a limit of 200, the codec engine 250.
//
// Errors: none. Threads: any (no state).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::local_tts {

// A text of at most `limit` bytes comes back whole and unchanged (even when
// empty or blank). Otherwise sentences end at ".", "!", "?" or ";" followed
// by whitespace; two sentences share a chunk, joined by a space, only while
// their lengths add up to less than the limit. A sentence of `limit` bytes or
// more is cut at ",", "—" and "–" (dropped) and its trimmed parts rejoined
// with ", " up to the limit; a part longer than the limit stays whole, alone
// in its chunk. A longer text that is only whitespace gives no chunks.
std::vector<std::string> chunk_text(std::string_view text, std::size_t limit);

}  // namespace tolvane::local_tts
