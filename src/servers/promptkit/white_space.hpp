#pragma once
// Unicode white space (the White_Space property) as the prompt kit trims and
// tests text: a prompt part, a required field, a payload.

#include <string_view>

namespace tolvane::promptkit {

// The text without its leading and trailing white space; bytes that are not
// UTF-8 count as text.
std::string_view trim_white_space(std::string_view text);

// Nothing but white space, or nothing at all.
bool is_blank(std::string_view text);

}  // namespace tolvane::promptkit
