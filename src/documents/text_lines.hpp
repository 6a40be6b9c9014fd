#pragma once
// Splitting a document into lines, as both converters read them: at every
// line feed, one carriage return at a line's end dropped, no empty line after
// a final line feed, and none at all for an empty text.

#include <string_view>
#include <vector>

namespace tolvane::documents {

std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace tolvane::documents
