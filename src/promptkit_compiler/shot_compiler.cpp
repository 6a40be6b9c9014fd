/*
 * Compiles one storyboard shot into a render request: prompt, reference chain, size, sampler
 * settings and warnings. A ShotCompile is built for a single run(), which finds the location,
 * lints, resolves the cast, checks the wording, chains the items, stages a wide shot and joins the
 * prompt. The steps share the location pointer, the references and the warnings, so their order
 * matters: later steps look characters up untested because resolve_cast() has refused unknown
 * ones. The last step moves the shared lists out, so the object serves one run.
 */
#include "promptkit_compiler/shot_compiler.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "infra/unicode_space.hpp"
#include "promptkit_compiler/anchoring.hpp"
#include "promptkit_compiler/character_phrases.hpp"
#include "promptkit_compiler/framing_phrases.hpp"
#include "promptkit_compiler/lint.hpp"
#include "promptkit_compiler/prompt_parts.hpp"
#include "promptkit_compiler/prop_budget.hpp"
#include "promptkit_compiler/quality_settings.hpp"
#include "promptkit_compiler/render_size.hpp"
#include "promptkit_compiler/shot_warnings.hpp"

namespace tolvane::promptkit {
namespace {

// Fills the subject's place in the framing phrase when the shot has no cast.
constexpr std::string_view DEFAULT_SUBJECT = "the subject";
constexpr std::string_view SINGLE_SPECK_TEXT =
    "a single tiny distant figure, far too small for any face or clothing detail";

// Keeps the pieces exactly as they are, where join_parts() trims them and drops the empty ones.
std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += separator;
        out += pieces[i];
    }
    return out;
}

bool is_behind_subject(Framing framing) {
    return framing == Framing::ThirdPerson || framing == Framing::OverShoulder;
}

// run() warns when one of these framings has a cast of exactly one; an empty cast draws no such
// warning.
bool needs_two_figures(Framing framing) {
    return is_behind_subject(framing) || framing == Framing::Pov ||
           framing == Framing::CloseTwoShot;
}

// One compile: the steps in order, each adding to the warnings, the chain or
// the staging, or ending the compile with its error.
class ShotCompile {
public:
    // Holds references and copies nothing, so the shot, the library and the style must outlive the
    // object.
    ShotCompile(const Shot& shot, const LibraryRecords& library, const StyleBible& style)
        : m_shot(shot), m_library(library), m_style(style) {}

    std::expected<Compiled, Error> run() {
        auto found = m_library.locations.find(m_shot.location_id);
        if (found == m_library.locations.end()) {
            return std::unexpected(UnknownId{"location", m_shot.location_id});
        }
        // Set before any other step, since lint() and prompt() dereference it. It points into the
        // library's map, which this class never changes.
        m_location = &found->second;
        if (auto failed = lint(); failed) return std::unexpected(std::move(*failed));
        // The plate enters the chain first, then come character sheets in cast order, then item
        // images in the shot's order. Moving these steps would reorder the references.
        if (m_location->plate_image)
            m_refs.push_back({*m_location->plate_image, RefRole::Location});
        if (auto failed = resolve_cast(); failed) return std::unexpected(std::move(*failed));
        check_anchoring();
        if (m_shot.cast.size() == 1 && needs_two_figures(m_shot.framing)) {
            m_warnings.push_back(solo_variant_warning(framing_label(m_shot.framing)));
        }
        chain_items();
        // check_spots() may add a warning, so it stands on the left: the other way round, a member
        // placed together would short-circuit past it and the warning would be lost.
        const bool together = check_spots() || has_together_member();
        std::vector<std::string> staging = stage_wide(together);
        // The prompt is built in full before settle() starts to move the lists out. Staging has to
        // come earlier still, because it can add warnings.
        return settle(prompt(staging));
    }

private:
    // Uses the lookup result untested, so it may be called only after resolve_cast() has succeeded
    // for the whole cast.
    const Character& character_of(const CastMember& member) const {
        return m_library.characters.find(member.character_id)->second;
    }

    std::optional<Error> lint() {
        std::vector<Diagnostic> findings = lint_field("beat", m_shot.beat);
        std::vector<Diagnostic> terrain = lint_terrain_noun(m_location->terrain_noun);
        findings.insert(findings.end(), terrain.begin(), terrain.end());
        SplitFindings split = split_findings(std::move(findings));
        if (!split.blocking.empty()) return Lint{std::move(split.blocking)};
        // Assigns and does not append, so this has to run before any step that adds a warning.
        m_warnings = std::move(split.advisory);
        return std::nullopt;
    }

    std::optional<Error> resolve_cast() {
        const Scale scale = m_shot.subject_scale;
        for (const CastMember& member : m_shot.cast) {
            auto found = m_library.characters.find(member.character_id);
            if (found == m_library.characters.end()) {
                // The id is checked before the skip below, so an unknown character is refused even
                // where it would not have been staged.
                return UnknownId{"character", member.character_id};
            }
            const Character& character = found->second;
            // A member a wide shot cannot describe at this scale is not
            // staged, so it brings no sheet either (reported with the staging).
            if (m_shot.framing == Framing::WideEstablishing && scale != Scale::Speck &&
                subject_phrase(character, scale).empty()) {
                // Speck is exempt from this skip because its staging counts figures and needs no
                // phrase, so every member there must still have a sheet. A distant member with no
                // phrase is passed over here and not refused for a missing sheet.
                continue;
            }
            if (character.ref_image) {
                // A character cast twice adds its sheet twice, as nothing here removes duplicates.
                m_refs.push_back({*character.ref_image, RefRole::Character});
            } else if (scale == Scale::Speck || scale == Scale::Distant) {
                // Only these two scales refuse. At any other scale a member without a sheet goes
                // on, described by words alone.
                return MissingReference{
                    character.name,
                    "at " + std::string(scale_name(scale)) +
                        " scale a figure is roughly 26-70 px tall, which cannot hold any "
                        "described detail. Generate a character sheet first, or raise the scale."};
            }
            // A member without a sheet gets this far only at scales other than speck and distant,
            // as those have already returned.
            if (is_behind_subject(m_shot.framing) && !character.ref_image) {
                m_warnings.push_back(
                    missing_sheet_warning(character.name, framing_label(m_shot.framing)));
            }
        }
        return std::nullopt;
    }

    void check_anchoring() {
        if (m_shot.cast.empty()) return;
        // One corpus is built from the whole cast and used for the beat and each pose alike.
        const std::string corpus = cast_corpus(m_shot.cast, m_library.characters);
        // Keyed by the singular form, so a word is reported once per shot. If the beat and a pose
        // share it, the beat's warning is the one added, because the beat is checked first.
        std::set<std::string, std::less<>> warned;
        auto check = [&](std::string_view field, const std::string& source, std::string_view text) {
            for (const Finding& finding : find_unanchored(text, corpus)) {
                if (!warned.insert(finding.singular).second) continue;
                m_warnings.push_back(unanchored_word_warning(field, source, finding));
            }
        };
        check("beat", "the beat", m_shot.beat);
        for (const CastMember& member : m_shot.cast) {
            if (member.pose) check("pose", character_of(member).name + "'s pose", *member.pose);
        }
        // The views point at ids in the shot's own cast, which outlives this set. A character cast
        // twice is checked for colour once.
        std::set<std::string_view> handled;
        for (const CastMember& member : m_shot.cast) {
            if (!handled.insert(member.character_id).second) continue;
            const Character& character = character_of(member);
            const std::string garments = join(character.garments, ", ");
            // A character without garments has nothing to colour, so it draws no warning.
            if (is_blank(garments) || has_colour_word(garments)) continue;
            m_warnings.push_back(colourless_garments_warning(character.name, garments));
        }
    }

    // An item that is unknown or has no image adds no reference. A known one still puts its
    // description in the prompt.
    void chain_items() {
        for (const std::string& id : m_shot.item_ids) {
            auto found = m_library.items.find(id);
            if (found != m_library.items.end() && found->second.ref_image) {
                m_refs.push_back({*found->second.ref_image, RefRole::Item});
            }
        }
    }

    // Warns about a spot taken twice; true when a wide shot's whole cast is
    // on one spot, which then stages as though placed together.
    bool check_spots() {
        const std::vector<CastMember>& cast = m_shot.cast;
        if (cast.empty()) return false;
        std::vector<Placement> seen;
        const CastMember* repeated = nullptr;
        for (const CastMember& member : cast) {
            // This placement is shared by its nature, so two members with it are not a repeat.
            if (member.placement == Placement::Together) continue;
            if (std::find(seen.begin(), seen.end(), member.placement) != seen.end()) {
                repeated = &member;
                // The first repeat is enough: a shot gets one spot warning even when two pairs
                // each share a spot.
                break;
            }
            seen.push_back(member.placement);
        }
        if (repeated == nullptr) return false;
        const Placement first = cast.front().placement;
        // The first member's placement can stand for all: if every member has it, it is the
        // repeated spot found above and so cannot be Together.
        const bool one_spot = std::all_of(cast.begin(), cast.end(), [&](const CastMember& member) {
            return member.placement == first;
        });
        if (m_shot.framing == Framing::WideEstablishing && one_spot) {
            m_warnings.push_back(one_spot_cast_warning(placement_phrase(first)));
            return true;
        }
        m_warnings.push_back(shared_spot_warning(placement_phrase(repeated->placement)));
        // False here does not settle the staging. For a cast placed Left, Left, Together, run()
        // still stages them as together through has_together_member().
        return false;
    }

    // One such member is enough for the whole cast to be staged together.
    bool has_together_member() const {
        return std::any_of(m_shot.cast.begin(), m_shot.cast.end(), [](const CastMember& member) {
            return member.placement == Placement::Together;
        });
    }

    // Placements and poses reach the prompt only here; the other framings
    // place their figures through the framing phrase.
    std::vector<std::string> stage_wide(bool together) {
        std::vector<std::string> staging;
        const std::vector<CastMember>& cast = m_shot.cast;
        // The empty list joins to an empty string, which the prompt's own join drops.
        if (m_shot.framing != Framing::WideEstablishing || cast.empty()) return staging;
        const Scale scale = m_shot.subject_scale;
        // At this scale the cast is given by number alone: one figure has its own text, 2 become
        // "two tiny distant figures" and 3 or more "several". Names, poses and separate spots are
        // left out.
        if (scale == Scale::Speck) {
            if (cast.size() == 1) {
                staging.emplace_back(SINGLE_SPECK_TEXT);
            } else {
                staging.push_back(std::string(cast.size() == 2 ? "two" : "several") +
                                  " tiny distant figures" +
                                  (together ? " " + std::string(SHOULDER_TEXT) : "") +
                                  ", far too small for any face or clothing detail");
            }
            return staging;
        }
        for (const CastMember& member : cast) {
            const Character& character = character_of(member);
            std::string phrase = subject_phrase(character, scale);
            // The same test made resolve_cast() leave out this member's sheet. Change both
            // together, or the prompt and the reference chain will disagree about who is in the
            // picture.
            if (phrase.empty()) {
                m_warnings.push_back(unstaged_member_warning(character.name, scale_name(scale)));
                continue;
            }
            std::vector<std::string> parts{std::move(phrase)};
            // Separate spots are left out for a group placed together, since one closing text
            // after the loop places them all.
            if (!together) parts.emplace_back(placement_phrase(member.placement));
            if (member.pose) parts.push_back(*member.pose);
            std::string staged = join_parts(parts);
            // A phrase made only of spaces passes the test above but trims to nothing, so the
            // joined text is tested again.
            if (!staged.empty()) staging.push_back(std::move(staged));
        }
        // Added once for the group and not per member, and left out when no member was staged.
        if (cast.size() > 1 && together && !staging.empty()) staging.emplace_back(SHOULDER_TEXT);
        return staging;
    }

    std::string framing() const {
        std::vector<std::string> subjects;
        for (const CastMember& member : m_shot.cast) {
            const Character& character = character_of(member);
            std::string phrase = subject_phrase(character, m_shot.subject_scale);
            // Falling back to the name gives every member exactly one entry, so index 1 below is
            // always the second cast member.
            subjects.push_back(phrase.empty() ? character.name : std::move(phrase));
        }
        std::string subject(DEFAULT_SUBJECT);
        std::optional<std::string> cuff;
        if (!m_shot.cast.empty()) {
            const Character& first = character_of(m_shot.cast.front());
            // Only the first member's wording depends on the framing: the bare name over the
            // shoulder, a viewer phrase for point of view, and the scale's phrase otherwise.
            if (m_shot.framing == Framing::OverShoulder) {
                subject = first.name;
            } else if (m_shot.framing == Framing::Pov) {
                subject = viewer_phrase(first);
            } else {
                subject = subjects.front();
            }
            // Only the first garment listed is handed on, so the order of a character's garments
            // matters here. It stays absent with no cast or no garments.
            if (!first.garments.empty()) cuff = first.garments.front();
        }
        std::optional<std::string> second;
        if (subjects.size() >= 2) second = subjects[1];
        return framing_phrase(m_shot.framing, subject, second, cuff);
    }

    std::string prompt(const std::vector<std::string>& staging) const {
        const Location& location = *m_location;
        std::vector<std::string> parts = style_head(m_style);
        parts.push_back(location.terrain_noun);
        parts.insert(parts.end(), location.architecture.begin(), location.architecture.end());
        // The cap counts from the front of the list: 9 props in a mostly lit place keep the first
        // 8. The minimum also keeps the iterator below in range.
        const std::size_t props = std::min(location.props.size(), prop_cap(location.lit_fraction));
        parts.insert(parts.end(), location.props.begin(), location.props.begin() + props);
        for (const std::string& id : m_shot.item_ids) {
            auto found = m_library.items.find(id);
            // Item descriptions come on top of the kept props and do not count towards the cap.
            if (found != m_library.items.end()) parts.push_back(found->second.description);
        }
        // Only an empty text stands aside: a light of spaces is taken and then
        // dropped by the join.
        parts.push_back(location.light.empty() ? m_style.light_logic : location.light);
        parts.push_back(location.palette.empty() ? m_style.palette : location.palette);
        parts.push_back(join_parts(staging));
        if (!m_shot.beat.empty()) parts.push_back(m_shot.beat);
        const Framing framing_kind = m_shot.framing;
        const bool wide = framing_kind == Framing::WideEstablishing;
        // The location's depth texts are used in these two framings alone; elsewhere they are left
        // out even when present.
        if (wide || framing_kind == Framing::ThirdPerson) {
            if (location.recession) parts.push_back(*location.recession);
            if (location.repoussoir) parts.push_back(*location.repoussoir);
        }
        parts.push_back(framing());
        // The camera height has no effect on the prompt in any other framing.
        if (wide) parts.emplace_back(camera_height_phrase(m_shot.camera_height));
        parts.emplace_back(DEEP_FOCUS_TEXT);
        return join_parts(parts);
    }

    // Must be the last step, as it leaves the object's references and warnings moved from. The
    // values match Compiled's fields by position.
    Compiled settle(std::string prompt_text) {
        // The shot's own aspect wins over the style's. With none in the shot, a square style at
        // draft gives 1024 x 1024.
        const RenderSize size = aspect_size(m_shot.aspect.value_or(m_style.aspect), m_shot.quality);
        const QualitySettings settings = quality_settings(m_shot.quality);
        return Compiled{std::move(prompt_text), std::move(m_refs), size.width,     size.height,
                        settings.steps,         GUIDANCE,          settings.turbo, m_shot.seed,
                        std::move(m_warnings)};
    }

    const Shot& m_shot;
    const LibraryRecords& m_library;
    const StyleBible& m_style;
    const Location* m_location = nullptr;
    std::vector<RefSlot> m_refs;
    std::vector<Diagnostic> m_warnings;
};

}  // namespace

std::expected<Compiled, Error> compile_shot(const Shot& shot, const LibraryRecords& library,
                                            const StyleBible& style) {
    // The temporary lasts until the end of this statement, and the caller's arguments, which it
    // only refers to, outlast it.
    return ShotCompile(shot, library, style).run();
}

}  // namespace tolvane::promptkit
