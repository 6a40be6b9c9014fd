/*
 * Picks a content type by trying the body's first bytes before the name's ending.
 */
#include "context/content_type.hpp"

#include <array>
#include <utility>

namespace tolvane::context {

std::string_view content_type_for(std::string_view name, std::string_view body) {
    // Comes first so that a font is recognised whatever its name; a body shorter than four bytes
    // simply falls through.
    if (body.starts_with("wOFF") || body.starts_with("wOF2")) return "application/font-woff";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> BY_EXTENSION = {{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
    }};
    for (const auto& [extension, type] : BY_EXTENSION) {
        if (name.ends_with(extension)) return type;
    }
    return "application/octet-stream";
}

}  // namespace tolvane::context
