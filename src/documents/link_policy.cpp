/*
 * Judges link and image addresses by their text alone. Both tests reduce the address with
 * url_parser_view before looking for a scheme, so characters hidden in the scheme do not change
 * the answer. Links then need an allowed scheme or none; images need none and a path that passes a
 * check of each component.
 */
#include "documents/link_policy.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "documents/tiptap_text.hpp"
#include "infra/http/server_url.hpp"

namespace tolvane::project::tiptap {

namespace {

// Without the cast, a signed char would make the bytes of non-ASCII letters negative and count
// them as controls.
bool is_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// What a URL parser sees: surrounding controls and spaces stripped, tabs and
// line breaks removed wherever they are.
std::string url_parser_view(std::string_view text) {
    text = trim_text(text);
    while (!text.empty() && is_control_or_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_control_or_space(text.back())) text.remove_suffix(1);
    std::string view;
    view.reserve(text.size());
    for (const char c : text)
        if (c != '\t' && c != '\n' && c != '\r') view += c;
    return view;
}

}  // namespace

bool is_allowed_link_target(std::string_view target) {
    const auto scheme = http::url_scheme_of(url_parser_view(target));
    if (!scheme) return true;
    static constexpr std::array<std::string_view, 3> ALLOWED{"http", "https", "mailto"};
    return std::find(ALLOWED.begin(), ALLOWED.end(), *scheme) != ALLOWED.end();
}

bool is_project_image_source(std::string_view source) {
    const std::string path = url_parser_view(source);
    if (path.empty() || http::url_scheme_of(path)) return false;
    // This also refuses "//host/a.png", which has no scheme but names another host.
    if (path.front() == '/' || path.front() == '\\') return false;
    std::size_t start = 0;
    // Whole components are compared: "a/../b" is refused, "a/..b" passes. A trailing slash leaves
    // one empty component, which is harmless to substr.
    while (start <= path.size()) {
        const std::size_t stop = std::min(path.find_first_of("/\\", start), path.size());
        if (std::string_view(path).substr(start, stop - start) == "..") return false;
        start = stop + 1;
    }
    return true;
}

}  // namespace tolvane::project::tiptap
