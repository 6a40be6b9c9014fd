#pragma once
// UTF-8 checks for the reader and the writers' escaping. Text that is not
// valid UTF-8 is never written: each invalid sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace tolvane::json {

bool is_valid_utf8(std::string_view text);
// The length of the well-formed sequence at `at` (1 for ASCII), or 0 when the
// bytes there are no UTF-8 character. `at` is inside `text`.
std::size_t valid_sequence_length(std::string_view text, std::size_t at);
// Appends the UTF-8 form of the scalar value `cp` (below 0x110000).
void append_code_point(std::string& out, char32_t cp);
// `text` with each maximal invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);
// Appends `text` as a JSON string literal, quotes included.
void append_quoted(std::string& out, std::string_view text);

}  // namespace tolvane::json
