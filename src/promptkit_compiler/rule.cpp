/*
 * Gives each lint rule its printed name, its explanation and its severity. The two switches have
 * no default case, so a compiler set to warn about unhandled enumerators points at a new rule that
 * lacks its texts. Severity gives no such hint: a new rule warns unless rule_severity() names it.
 */
#include "promptkit_compiler/rule.hpp"

namespace tolvane::promptkit {

// The views point at string literals, so they stay valid for the whole run and callers may keep
// them.
std::string_view rule_display_name(Rule rule) {
    switch (rule) {
        case Rule::FrameFraction:
            return "frame-fraction";
        case Rule::ScaleAdjective:
            return "scale-adjective";
        case Rule::QualityAdjective:
            return "quality-adjective";
        case Rule::CropDescription:
            return "crop-description";
        case Rule::CountLanguage:
            return "count-language";
        case Rule::BoundedLocationNoun:
            return "bounded-location-noun";
        case Rule::ValueBoundToRegion:
            return "value-bound-to-region";
        case Rule::FilmObjectNoun:
            return "film-object-noun";
        case Rule::PeriodNotGarment:
            return "period-not-garment";
        case Rule::NumericAge:
            return "numeric-age";
    }
    // A value outside the ten rules gives an empty name, not an error.
    return {};
}

std::string_view rule_explanation(Rule rule) {
    switch (rule) {
        case Rule::FrameFraction:
            return "The model has no representation for a share of the picture. State where the "
                   "camera is instead.";
        case Rule::ScaleAdjective:
            return "Scale adjectives retrieve nothing. Use physical facts and named objects.";
        case Rule::QualityAdjective:
            return "Quality adjectives retrieve nothing. Richness comes from naming what is in the "
                   "frame.";
        case Rule::CropDescription:
            return "Describing the crop does not produce the crop. Change where the camera stands.";
        case Rule::CountLanguage:
            return "Counting is inert in both polarities. A wrong figure count is seed-determined; "
                   "re-roll instead.";
        case Rule::BoundedLocationNoun:
            return "A noun with an edge makes the model draw that edge, and a bounded thing reads "
                   "small.";
        case Rule::ValueBoundToRegion:
            return "Bound to a frame region, a value renders as a literal slab of that shape.";
        case Rule::FilmObjectNoun:
            // The escape is an em dash, so this text is not plain ASCII; its bytes follow the
            // compiler's execution character set.
            return "Naming the film object summons its edges \u2014 a literal black border.";
        case Rule::PeriodNotGarment:
            return "A period name is an abstraction. Name the garments themselves.";
        case Rule::NumericAge:
            return "A number is an abstraction. Use physical markers.";
    }
    return {};
}

Severity rule_severity(Rule rule) {
    // A finding marked Block lands in the blocking list of split_findings() and ends the shot or
    // sheet compile; one marked Warn ends up among the request's warnings.
    return rule == Rule::BoundedLocationNoun || rule == Rule::ValueBoundToRegion ? Severity::Block
                                                                                 : Severity::Warn;
}

}  // namespace tolvane::promptkit
