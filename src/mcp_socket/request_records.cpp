/*
 * Cheap checks on a request before its JSON is decoded: how deep the body nests and whether its
 * content type is JSON.
 */
#include "mcp_socket/request_records.hpp"

#include "infra/ascii.hpp"

namespace tolvane::mcp_socket {
namespace {

std::string ascii_lower_trimmed(std::string_view text) {
    return ascii_lower(trim_spaces_and_tabs(text));
}

}  // namespace

bool nesting_within_limit(std::string_view body) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (in_string) {
            // Skips the escaped byte, so that \" does not end the string and brackets after it
            // stay text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // The 127th open level passes, the 128th fails. "[[]]" reaches depth 2, "[][]" only 1.
            if (++depth > MAX_BODY_NESTING) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

bool has_json_content_type(const BridgeRequest& request) {
    const auto value = request.header("content-type");
    if (!value) return false;
    // "Application/JSON; charset=utf-8" becomes "application/json"; without a semicolon the whole
    // value is taken.
    const std::string media = ascii_lower_trimmed(value->substr(0, value->find(';')));
    const std::size_t slash = media.find('/');
    if (slash == std::string::npos || media.substr(0, slash) != "application") return false;
    const std::string subtype = media.substr(slash + 1);
    // The size test refuses a bare "+json", which has nothing before its suffix.
    return subtype == "json" || (subtype.size() > 5 && subtype.ends_with("+json"));
}

}  // namespace tolvane::mcp_socket
