#include "promptkit_compiler/character.hpp"

#include "infra/json/codec.hpp"

namespace tolvane::json {

// A character skips the key while the signature is absent, so the null
// written here never reaches a text that is read back as a character.
void Codec<std::optional<promptkit::DistanceSignature>>::write(
    Writer& w, const std::optional<promptkit::DistanceSignature>& value) {
    if (value) {
        Codec<promptkit::DistanceSignature>::write(w, *value);
    } else {
        w.null();
    }
}

std::optional<promptkit::DistanceSignature>
Codec<std::optional<promptkit::DistanceSignature>>::read(Reader& r) {
    return Codec<promptkit::DistanceSignature>::read(r);
}

}  // namespace tolvane::json

namespace tolvane::promptkit {

std::expected<Character, JsonError> read_character(std::string_view text) {
    return json::from_text<Character>(text);
}

}  // namespace tolvane::promptkit
