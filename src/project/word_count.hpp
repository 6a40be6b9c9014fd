#pragma once
// Word count of a document's text: the number of maximal runs of characters
// without the Unicode White_Space property. Markdown syntax counts like any
// other text ("## Act one" is 3 words).

#include <cstdint>
#include <string_view>

namespace tolvane::project::files {

// Bytes that are not UTF-8 count as word characters. Never fails.
std::int64_t count_words(std::string_view text);

}  // namespace tolvane::project::files
