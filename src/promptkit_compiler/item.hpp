#pragma once
// An item's structured payload: anything in a scene that is neither a
// character nor the place. Keys are the field names; every field may be
// missing, and the reference image may also be null.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json_error.hpp"
#include "promptkit_compiler/payload_record.hpp"

namespace tolvane::promptkit {

struct Item {
    // The asset's id once the library is loaded.
    std::string id;
    // Labels the item; never part of the prop sheet's prompt.
    std::string name;
    // A noun phrase with any attachment stated.
    std::string description;
    // The starred rendered reference sheet, once the library is loaded.
    std::optional<std::string> ref_image;
};
BOOST_DESCRIBE_STRUCT(Item, (), (id, name, description, ref_image))

constexpr auto json_record(std::type_identity<Item>) {
    return payload_record<Item>();
}

// The item in `text` (one JSON value), or the reader's error with its line
// and column.
std::expected<Item, JsonError> read_item(std::string_view text);

}  // namespace tolvane::promptkit
