#pragma once
// UTF-8 checks for the reader and the writers' escaping. Text that is not
// valid UTF-8 is never written: each invalid sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace tolvane::json {

bool is_valid_utf8(std::string_view text);
// `text` with each maximal invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);
// Appends `text` as a JSON string literal, quotes included.
void append_quoted(std::string& out, std::string_view text);

}  // namespace tolvane::json
