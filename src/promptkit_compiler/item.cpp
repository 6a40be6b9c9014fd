/*
 * Reads an item from JSON text through the shared codec.
 */
#include "promptkit_compiler/item.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::promptkit {

std::expected<Item, JsonError> read_item(std::string_view text) {
    return json::from_text<Item>(text);
}

}  // namespace tolvane::promptkit
