/*
 * Maps the camera height, the placement and the framing of a shot to English phrases, each by a
 * switch over the enumeration. The functions share no state and do not call one another, so they
 * may be called in any order. The first two return views of constant text that lives as long as
 * the program, while framing_phrase builds a new string because it inserts the caller's words. No
 * switch has a default: a value without a case drops to the empty return at the end.
 */
#include "promptkit_compiler/framing_phrases.hpp"

namespace tolvane::promptkit {

std::string_view camera_height_phrase(CameraHeight height) {
    switch (height) {
        case CameraHeight::Ground:
            return "the lens a hand's width above the ground";
        case CameraHeight::Chest:
            return "seen from chest height";
        case CameraHeight::Eye:
            return "seen from eye level";
        case CameraHeight::High:
            return "the camera raised well above the ground and tilted forward across the space, "
                   "not pointing straight down";
    }
    // Reached only by a value outside the four above. The view is empty and its data pointer is
    // null, so it must not be used as a C string.
    return {};
}

std::string_view placement_phrase(Placement placement) {
    switch (placement) {
        case Placement::Left:
            return "at the left";
        case Placement::Right:
            return "at the right";
        case Placement::Centre:
            return "at the centre";
        case Placement::Together:
            return SHOULDER_TEXT;
    }
    return {};
}

// `second` chooses between two wordings in three of the framings and in the close two-shot, while
// `cuff_garment` is read only for the point-of-view shot. Text follows directly after each
// inserted value, so a value should be a noun phrase without a closing full stop.
std::string framing_phrase(Framing framing, std::string_view subject,
                           const std::optional<std::string>& second,
                           const std::optional<std::string>& cuff_garment) {
    // A string literal cannot be joined to a string_view with +, hence the string.
    const std::string s(subject);
    switch (framing) {
        case Framing::WideEstablishing:
            return {};
        case Framing::ThirdPerson:
            if (!second) {
                return "third-person over-the-shoulder camera: " + s +
                       ", seen from behind and slightly above with their back filling the near "
                       "left of the frame and their face not visible; the space opens out ahead "
                       "of them and runs away empty into the distance; the lens is two metres "
                       "behind them and a head above their shoulders, tilted slightly down";
            }
            // The branch above has returned, so `second` holds a value here. With two people
            // present the text says "the near figure" where the single version says "them".
            return "third-person over-the-shoulder camera: " + s +
                   ", seen from behind and slightly above with their back filling the near left "
                   "of the frame and their face not visible; the space opens out ahead of them "
                   "and " +
                   *second +
                   " stands further off facing them; the lens is two metres behind the near "
                   "figure and a head above their shoulders, tilted slightly down";
        case Framing::OverShoulder:
            if (!second) {
                return "over-the-shoulder shot: in the near left foreground " + s +
                       ", seen from directly behind with only the back of their head and one "
                       "shoulder in frame, cropped by the left frame edge and reading as a "
                       "near-black unlit mass with no face and no detail; past that shoulder the "
                       "place itself opens out, lit and in full view; seen from eye level, one "
                       "metre behind them";
            }
            return "over-the-shoulder two-shot: in the near left foreground " + s +
                   ", seen from directly behind with only the back of their head and one "
                   "shoulder in frame, cropped by the left frame edge and reading as a near-black "
                   "unlit mass with no face and no detail; past that shoulder and facing the "
                   "camera stands " +
                   *second +
                   ", upper body visible and lit; seen from eye level, one metre behind "
                   "the near figure";
        case Framing::Pov: {
            // The fragment brings its own leading comma, so the sentence closes up without it. "a
            // wool coat" gives "corners, the cuff of a wool coat at each wrist, and nothing else";
            // no garment gives "corners, and nothing else". Presence is tested, not content, so a
            // missing garment must be passed as nullopt and not as an empty string.
            const std::string cuff =
                cuff_garment ? ", the cuff of " + *cuff_garment + " at each wrist" : "";
            // Shared by both endings below. It closes with "; " so that either can be appended as
            // it is.
            std::string opening = "first-person point-of-view shot seen through the eyes of " + s +
                                  ": the viewer's own two forearms and clenched fists enter the "
                                  "frame low from the bottom corners" +
                                  cuff +
                                  ", and nothing else of them is in shot \u2014 no head, no "
                                  "shoulders, no body; ";
            if (!second) {
                return opening +
                       "the place itself stretches away ahead of the viewer; the viewer is "
                       "standing at full height";
            }
            return opening + "directly ahead stands " + *second +
                   ", seen from the front, the only person visible in the picture; the viewer is "
                   "standing at full height";
        }
        case Framing::CloseTwoShot:
            // A two-shot without a second figure becomes a single.
            if (!second) {
                return "tight close single of " + s +
                       ", head and shoulders filling the frame, seen from eye level, close enough "
                       "that their shoulders cross the bottom edge of the frame";
            }
            // The subject is always on the left and the second figure on the right; "toward them"
            // points back to the subject.
            return "tight close two-shot of two heads and shoulders filling the frame: on the "
                   "left " +
                   s + "; on the right " + *second +
                   ", turned three-quarters toward them; seen from eye level, close enough that "
                   "their shoulders cross the bottom edge of the frame";
        // A second figure is ignored here, even when one is given.
        case Framing::CloseSingle:
            return "close single of " + s +
                   ", head and shoulders filling the frame, seen from eye level, close enough "
                   "that their shoulders cross the bottom edge of the frame";
    }
    // Only a value without a case gets here; the caller cannot tell the result from that of a wide
    // establishing shot.
    return {};
}

}  // namespace tolvane::promptkit
