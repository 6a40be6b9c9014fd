#pragma once
// Reasoning sections ("<think>" … "</think>") removed from a generated text.
// The tags match ignoring ASCII case. An unterminated section takes the rest
// of the text; a closing tag without its opening one (the prompt opened it)
// takes everything before it. White space is left for the caller to trim.
//
// Errors: none. Threads: any.

#include <string>
#include <string_view>

namespace tolvane::local_llm {

inline constexpr std::string_view THINK_OPEN = "<think>";
inline constexpr std::string_view THINK_CLOSE = "</think>";

std::string strip_think_blocks(std::string_view text);

}  // namespace tolvane::local_llm
