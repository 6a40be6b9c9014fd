/*
 * Recognises workflow ids and maps them to folders below the library root. workflow_dir relies on
 * is_workflow_uuid to accept an id before it joins the path.
 */
#include "comfy_workflows/workflow_dir.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tolvane::imagegen::comfy {
namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_plain_hex(std::string_view text) {
    return text.size() == 32 && std::ranges::all_of(text, is_hex_digit);
}

bool is_hyphenated(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23: 32 digits plus 4
        // hyphens make 36 characters.
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) return false;
    }
    return true;
}

}  // namespace

bool is_builtin_id(std::string_view id) {
    return id.starts_with(BUILTIN_ID_PREFIX);
}

bool is_workflow_uuid(std::string_view id) {
    // The prefix is 9 characters long and matched in lower case only. A prefixed or braced id must
    // hold the hyphenated form; 32 plain digits are accepted only bare.
    if (id.starts_with("urn:uuid:")) return is_hyphenated(id.substr(9));
    if (id.starts_with('{') && id.ends_with('}') && id.size() >= 2) {
        return is_hyphenated(id.substr(1, id.size() - 2));
    }
    return is_hyphenated(id) || is_plain_hex(id);
}

std::filesystem::path library_root(const std::filesystem::path& app_dir) {
    return app_dir / "comfy_workflows";
}

TextResult<std::filesystem::path> workflow_dir(const std::filesystem::path& app_dir,
                                               std::string_view id) {
    // The check has to precede the join, because joining an absolute path with "/" would discard
    // the library root.
    if (!is_workflow_uuid(id))
        return std::unexpected(fmt::format("'{}' is not a valid workflow id", id));
    return library_root(app_dir) / id;
}

}  // namespace tolvane::imagegen::comfy
