#pragma once
// A response body as text: decoded from the character set its Content-Type
// names ("text/plain; charset=ISO-8859-1"), UTF-8 when none is named or the
// name is not one ICU knows. Every malformed or unmappable sequence becomes
// U+FFFD, so decoding never fails.
//
// Threads: any.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::auth {

// The charset parameter of a Content-Type value, unquoted; nullopt when there is none.
std::optional<std::string> charset_of(std::string_view content_type);

// `body` as UTF-8 text, read in `charset` (nullopt: UTF-8).
std::string decode_body(std::string_view body, const std::optional<std::string>& charset);

}  // namespace tolvane::auth
