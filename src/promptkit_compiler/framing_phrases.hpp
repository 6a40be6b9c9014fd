#pragma once
// The camera of a shot written as where the lens stands, never as a distance
// to the subject, and the spots a wide shot stages its cast on.

#include <optional>
#include <string>
#include <string_view>

#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

// How a wide shot stages a pair placed together.
inline constexpr std::string_view SHOULDER_TEXT = "standing shoulder to shoulder";

// "seen from eye level"; written only into wide establishing shots.
std::string_view camera_height_phrase(CameraHeight height);

// "at the left", "at the right", "at the centre", or the shoulder text.
std::string_view placement_phrase(Placement placement);

// The phrase of the framing around its subject S, the second figure T when
// the shot has one, and the garment G whose cuffs a point-of-view shot shows.
// Empty for wide establishing: its staging and camera height carry the shot.
// The values are inserted as they are.
std::string framing_phrase(Framing framing, std::string_view subject,
                           const std::optional<std::string>& second,
                           const std::optional<std::string>& cuff_garment);

}  // namespace tolvane::promptkit
