#include "command/decode_reason.hpp"

namespace tolvane::command {

namespace {

// Length of the quoted string starting at text[0] == '"', escapes honoured;
// npos when it does not close.
std::size_t quoted_length(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string redact_values(std::string_view reason) {
    std::string out;
    out.reserve(reason.size());
    std::size_t i = 0;
    while (i < reason.size()) {
        char c = reason[i];
        if (c == '"' && i > 0 && reason[i - 1] == ' ') {
            std::size_t length = quoted_length(reason.substr(i));
            if (length == std::string_view::npos) break;  // drop an unterminated tail
            if (!out.empty() && out.back() == ' ') out.pop_back();
            i += length;
            continue;
        }
        if (c == '`') {
            // Keys and variant lists stay; values inside "variant `...`,
            // "integer `...`" and "floating point `...`" go.
            std::string_view before = std::string_view(out);
            bool value = before.ends_with("variant ") || before.ends_with("integer ") ||
                         before.ends_with("floating point ") || before.ends_with("char ");
            if (value) {
                // A variant name may hold a backquote; the list after it never
                // holds "`, expected", so the last one closes the value.
                std::size_t end = std::string_view::npos;
                if (before.ends_with("variant ")) end = reason.rfind("`, expected");
                if (end == std::string_view::npos || end <= i) end = reason.find('`', i + 1);
                if (end == std::string_view::npos) break;
                out.pop_back();
                i = end + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::string invalid_argument(std::string_view command, std::string_view key,
                             std::string_view reason) {
    std::string out = "invalid argument `";
    out.append(key).append("` of command `").append(command).append("`: ").append(reason);
    return out;
}

std::string state_not_managed(std::string_view command, std::string_view key) {
    std::string out = "state `";
    out.append(key).append("` of command `").append(command).append("` is not managed");
    return out;
}

}  // namespace tolvane::command
