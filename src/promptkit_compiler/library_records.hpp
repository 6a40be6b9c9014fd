#pragma once
// The structured assets a shot resolves its ids against: one map per kind,
// keyed by asset id. Each record's reference field holds the image the
// reference chain should carry, or nothing.

#include <functional>
#include <map>
#include <string>

#include "promptkit_compiler/character.hpp"
#include "promptkit_compiler/character_phrases.hpp"
#include "promptkit_compiler/item.hpp"
#include "promptkit_compiler/location.hpp"

namespace tolvane::promptkit {

using LocationsById = std::map<std::string, Location, std::less<>>;
using ItemsById = std::map<std::string, Item, std::less<>>;

struct LibraryRecords {
    CharactersById characters;
    LocationsById locations;
    ItemsById items;
};

}  // namespace tolvane::promptkit
