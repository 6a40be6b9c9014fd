/*
 * Reads a location from JSON text through the shared codec.
 */
#include "promptkit_compiler/location.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::promptkit {

std::expected<Location, JsonError> read_location(std::string_view text) {
    return json::from_text<Location>(text);
}

}  // namespace tolvane::promptkit
