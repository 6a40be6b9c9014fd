#pragma once
// The structured assets a shot resolves its ids against: one map per kind,
// keyed by asset id. Each record's reference field holds the image the
// reference chain should carry, or nothing.

#include <functional>
#include <map>
#include <string>

#include "servers/promptkit/character.hpp"
#include "servers/promptkit/character_phrases.hpp"
#include "servers/promptkit/item.hpp"
#include "servers/promptkit/location.hpp"

namespace tolvane::promptkit {

using LocationsById = std::map<std::string, Location, std::less<>>;
using ItemsById = std::map<std::string, Item, std::less<>>;

struct LibraryRecords {
    CharactersById characters;
    LocationsById locations;
    ItemsById items;
};

}  // namespace tolvane::promptkit
