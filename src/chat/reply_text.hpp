#pragma once
// Two pure text steps of sending a chat message: the reply text of the cloud
// service's chat-completion body, and the renumbering of source header lines
// so that web results can follow an already numbered block of passages.
//
// Neither touches files, the network or shared state, and neither fails.
// Threads: any.

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane::chat {

// The sentence shown when the cloud body held no reply text at all.
inline constexpr std::string_view NO_REPLY_TEXT =
    "I apologize, but I couldn't generate a response. Please make sure the LLM server is "
    "running.";

// The body is read line by line as JSON: "content" events append their
// string `data`; a line in the completion form (choices[0].message.content)
// or with a top-level string `content` replaces what was gathered. Lines that
// are not JSON, or none of these, are skipped. An empty result is
// NO_REPLY_TEXT.
std::string cloud_reply_text(std::string_view body);

// Every line that begins "[<digits>] [" (at its first byte, the number
// fitting 64 bits) gets its number raised by `offset`; every other line, and
// every newline, stays as it was.
std::string offset_citation_numbers(std::string_view text, std::uint64_t offset);

}  // namespace tolvane::chat
