#pragma once
// The writing style that picks the sampling values and prompts of inline
// suggestions and chat replies, and its reader. Logs name the variants.
//
// Threads: any thread.

#include <string_view>

#include <boost/describe/enum.hpp>

namespace tolvane::local_llm {

enum class WritingStyle { Creative = 0, Formal = 1, Casual = 2, Technical = 3, ImagePrompt = 4 };
BOOST_DESCRIBE_ENUM(WritingStyle, Creative, Formal, Casual, Technical, ImagePrompt)

// The whole text compared without trimming and ignoring ASCII case:
// "formal", "casual", "technical"; "image", "imageprompt", "image-prompt" and
// "image prompt" give ImagePrompt. Anything else, the empty text included, is
// Creative: an unknown style still gets a usable answer.
WritingStyle parse_writing_style(std::string_view text);

}  // namespace tolvane::local_llm
