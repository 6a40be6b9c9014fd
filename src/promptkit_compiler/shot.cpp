/*
 * Hands the text to the shared JSON reader with Shot as target.
 */
#include "promptkit_compiler/shot.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::promptkit {

std::expected<Shot, JsonError> read_shot(std::string_view text) {
    return json::from_text<Shot>(text);
}

}  // namespace tolvane::promptkit
