/*
 * Turns a character's payload into prompt text by collecting pieces in a vector and handing them
 * to join, so the order of the pushes is the order of the words. subject_phrase picks the amount
 * of detail by scale, while cast_corpus puts the identity and distance wording of a known cast
 * member on one line. Nothing is kept between calls.
 */
#include "promptkit_compiler/character_phrases.hpp"

#include <string_view>
#include <vector>

namespace tolvane::promptkit {
namespace {

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += separator;
        out += pieces[i];
    }
    return out;
}

void add_garments(std::vector<std::string>& pieces, const Character& character) {
    // An empty list must add no piece at all: join would give an empty string for it, and pushing
    // that would leave a stray ", " in the phrase.
    if (!character.garments.empty()) pieces.push_back(join(character.garments, " and "));
}

void add_unless_empty(std::vector<std::string>& pieces, const std::string& piece) {
    if (!piece.empty()) pieces.push_back(piece);
}

}  // namespace

std::string identity_phrase(const Character& character) {
    std::vector<std::string> pieces{character.name};
    add_unless_empty(pieces, character.age_markers);
    if (character.build) pieces.push_back(*character.build);
    add_unless_empty(pieces, character.hair);
    add_garments(pieces, character);
    if (character.held_prop) pieces.push_back("holding " + *character.held_prop);
    return join(pieces, ", ");
}

std::string medium_phrase(const Character& character) {
    std::vector<std::string> pieces{character.name};
    add_unless_empty(pieces, character.hair);
    add_garments(pieces, character);
    return join(pieces, ", ");
}

std::string distance_phrase(const DistanceSignature& signature) {
    std::vector<std::string> pieces;
    add_unless_empty(pieces, signature.colour_block);
    // Optional parts are tested for presence and then for text. "a speck of indigo", no silhouette
    // and the accent "a dot of red" give "a speck of indigo with a dot of red".
    if (signature.silhouette) add_unless_empty(pieces, *signature.silhouette);
    add_unless_empty(pieces, signature.accent);
    if (signature.prop) add_unless_empty(pieces, *signature.prop);
    return join(pieces, " with ");
}

std::string viewer_phrase(const Character& character) {
    std::vector<std::string> pieces{character.name};
    add_garments(pieces, character);
    return join(pieces, ", ");
}

std::string subject_phrase(const Character& character, Scale scale) {
    switch (scale) {
        case Scale::Speck:
            return {};
        case Scale::Distant:
            return distance_phrase(character.distance_signature.value_or(DistanceSignature{}));
        case Scale::Medium:
            return medium_phrase(character);
        case Scale::Full:
        case Scale::Dominant:
            return identity_phrase(character);
    }
    // Reached only by a value that has no case above.
    return {};
}

std::string cast_corpus(std::span<const CastMember> cast, const CharactersById& characters) {
    std::vector<std::string> lines;
    for (const CastMember& member : cast) {
        auto found = characters.find(member.character_id);
        // An id that is not in the map is skipped, so there can be fewer lines than cast members;
        // a character cast twice gets two lines.
        if (found == characters.end()) continue;
        const Character& character = found->second;
        lines.push_back(
            identity_phrase(character) + " " +
            distance_phrase(character.distance_signature.value_or(DistanceSignature{})));
    }
    return join(lines, "\n");
}

}  // namespace tolvane::promptkit
