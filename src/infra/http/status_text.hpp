#pragma once
// How a status shows in messages: the code, a space and the standard reason
// phrase ("404 Not Found"), whatever phrase the server sent; a code without a
// standard phrase shows "<unknown status code>".

#include <string>
#include <string_view>

namespace tolvane::http {

// The standard phrase of `code`, or empty when it has none.
std::string_view standard_reason_phrase(int code);
std::string status_text(int code);

}  // namespace tolvane::http
