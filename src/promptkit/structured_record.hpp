#pragma once
// An asset version's structured payload read as the record of the asset's
// type: a location, a character, or an item for every other type.

#include <expected>
#include <string_view>
#include <variant>

#include "infra/json_error.hpp"
#include "promptkit_compiler/character.hpp"
#include "promptkit_compiler/item.hpp"
#include "promptkit_compiler/location.hpp"

namespace tolvane::promptkit {

using StructuredRecord = std::variant<Character, Location, Item>;

// "location" reads a Location, "character" a Character, any other type an
// Item; the reader's error otherwise. The text is read as stored.
std::expected<StructuredRecord, JsonError> read_structured(std::string_view asset_type,
                                                           std::string_view payload);

// A payload name that is blank stands for the version's name, so a record
// without a name of its own is still named.
void apply_version_name(StructuredRecord& record, std::string_view version_name);

}  // namespace tolvane::promptkit
