#pragma once
// The advisories a shot compile attaches to its request: each explains, with
// the measurements behind it, a construct that was seen to fail. All of them
// are warnings; none stops the compile.

#include <string_view>

#include "promptkit_compiler/anchoring.hpp"
#include "promptkit_compiler/diagnostic.hpp"

namespace tolvane::promptkit {

// A behind-the-subject framing of a character without a reference sheet.
Diagnostic missing_sheet_warning(std::string_view name, std::string_view framing_label);

// A word of the beat or a pose that nothing on the cast carries; `source` is
// "the beat" or "{name}'s pose", `field` "beat" or "pose".
Diagnostic unanchored_word_warning(std::string_view field, std::string_view source,
                                   const Finding& finding);

// A wardrobe without a colour word, which leaves nothing to read at distance.
Diagnostic colourless_garments_warning(std::string_view name, std::string_view garments);

// A two-figure framing with one cast member.
Diagnostic solo_variant_warning(std::string_view framing_label);

// Two members on the same spot.
Diagnostic shared_spot_warning(std::string_view placement_phrase);

// A wide shot whose whole cast is on one spot, staged as though together.
Diagnostic one_spot_cast_warning(std::string_view placement_phrase);

// A member of a wide shot whose description at the scale is empty.
Diagnostic unstaged_member_warning(std::string_view name, std::string_view scale_name);

}  // namespace tolvane::promptkit
