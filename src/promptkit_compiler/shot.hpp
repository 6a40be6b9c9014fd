#pragma once
// One storyboard frame written in the prompt kit's vocabulary. Read from the
// text the interface produced, as an object (keys are the field names,
// unknown keys ignored) or as an array of every field value in declaration
// order; the prompt kit never writes a shot of its own.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json_error.hpp"
#include "promptkit_compiler/aspect.hpp"
#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

struct CastMember {
    std::string character_id;
    Placement placement = Placement::Left;
    // A physical action already in progress, not a mood.
    std::optional<std::string> pose;
};
BOOST_DESCRIBE_STRUCT(CastMember, (), (character_id, placement, pose))

struct Shot {
    std::string location_id;
    // The first member is the subject of the behind-the-subject framings, the
    // second stands opposite; references chain in this order.
    std::vector<CastMember> cast;
    std::vector<std::string> item_ids;
    // The action already in progress; may be empty.
    std::string beat;
    Framing framing = Framing::WideEstablishing;
    Scale subject_scale = Scale::Speck;
    CameraHeight camera_height = CameraHeight::Ground;
    // Validated here; the caller replaces it with the quality it renders at.
    Quality quality = Quality::Draft;
    // Absent: the style bible's aspect.
    std::optional<Aspect> aspect;
    // A locked seed re-renders a liked composition (and is the fix for a wrong
    // figure count); absent: the caller picks one. Never narrowed or wrapped.
    std::optional<std::uint64_t> seed;
};
BOOST_DESCRIBE_STRUCT(Shot, (),
                      (location_id, cast, item_ids, beat, framing, subject_scale, camera_height,
                       quality, aspect, seed))

// The shot in `text` (one JSON value, white space around it allowed), or the
// reader's error with its line and column; nothing is repaired. A seed the
// record cannot hold (negative, fractional, past 2^64 - 1) is refused.
std::expected<Shot, JsonError> read_shot(std::string_view text);

}  // namespace tolvane::promptkit
