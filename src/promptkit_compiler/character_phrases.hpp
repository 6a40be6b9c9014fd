#pragma once
// How much of a character a prompt describes steers how large it renders,
// so there is one description per subject scale, built from the character's
// payload. Pieces are joined plainly: nothing is trimmed, and an empty piece
// that is present (an empty build) stays.

#include <map>
#include <span>
#include <string>

#include "promptkit_compiler/character.hpp"
#include "promptkit_compiler/shot.hpp"
#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

using CharactersById = std::map<std::string, Character, std::less<>>;

// Name, age markers, build, hair, the garments joined with " and ", and
// "holding {held_prop}", joined with ", ".
std::string identity_phrase(const Character& character);

// Name, hair and garments: recognisable, garments legible.
std::string medium_phrase(const Character& character);

// Colour block, silhouette, accent and prop, each when present and not
// empty, joined with " with ": what survives at distance.
std::string distance_phrase(const DistanceSignature& signature);

// The viewer of a point-of-view shot: name and garments.
std::string viewer_phrase(const Character& character);

// Nothing at speck scale, the distance signature at distant scale (empty
// without one), the medium phrase at medium, the identity at full and dominant.
std::string subject_phrase(const Character& character, Scale scale);

// One line per cast member whose character is known: its identity phrase, a
// space and its distance phrase; the lines joined with a line feed. What the
// shot's text must find its named features in.
std::string cast_corpus(std::span<const CastMember> cast, const CharactersById& characters);

}  // namespace tolvane::promptkit
