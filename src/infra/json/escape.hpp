#pragma once
// The escapes a JSON string literal and an error text's quoted string have in
// common. Each style adds its own for the other control characters.

#include <string_view>

namespace tolvane::json {

// The two-character escape of `"`, `\`, line feed, tab or carriage return;
// empty for any other byte.
constexpr std::string_view shared_escape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default:
            return {};
    }
}

}  // namespace tolvane::json
