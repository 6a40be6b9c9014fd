/*
 * Maps framings and scales to display names, returned as views of string literals that stay valid
 * for the whole run.
 */
#include "promptkit_compiler/vocabulary.hpp"

namespace tolvane::promptkit {

std::string_view framing_label(Framing framing) {
    switch (framing) {
        case Framing::WideEstablishing:
            return "Wide establishing";
        case Framing::ThirdPerson:
            return "Third person (behind subject)";
        case Framing::OverShoulder:
            return "Over the shoulder";
        case Framing::Pov:
            return "Point of view";
        case Framing::CloseTwoShot:
            return "Close two-shot";
        case Framing::CloseSingle:
            return "Close single";
    }
    // Reached only by a value outside the enumerators, which yields an empty view.
    return {};
}

// Capitalised for messages; the wire string in shot text is "speck", so the two are not
// interchangeable.
std::string_view scale_name(Scale scale) {
    switch (scale) {
        case Scale::Speck:
            return "Speck";
        case Scale::Distant:
            return "Distant";
        case Scale::Medium:
            return "Medium";
        case Scale::Full:
            return "Full";
        case Scale::Dominant:
            return "Dominant";
    }
    return {};
}

}  // namespace tolvane::promptkit
