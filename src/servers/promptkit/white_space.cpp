/*
 * Trims and tests text by the shared Unicode white space rule, so both agree on what is blank.
 */
#include "servers/promptkit/white_space.hpp"

#include "infra/unicode_space.hpp"

namespace tolvane::promptkit {

std::string_view trim_white_space(std::string_view text) {
    return trim_unicode_space(text);
}

bool is_blank(std::string_view text) {
    return trim_white_space(text).empty();
}

}  // namespace tolvane::promptkit
