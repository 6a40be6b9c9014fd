/*
 * Builds the panel's previews for a shot or an asset version. Both entry points load the library
 * and then the style bible, and hand the compiler's result to build_preview, which turns it into
 * compiled output or an error with its problem. Two states end the work before the compiler runs,
 * a project without a bible and an asset version with a blank payload; they return a preview with
 * a problem but no error. Failures of loading or parsing leave through TRY instead and yield no
 * preview.
 */
#include "promptkit/previews.hpp"

#include <string>

#include "infra/unicode_space.hpp"
#include "promptkit/compile_inputs.hpp"
#include "promptkit/style_bible_store.hpp"
#include "promptkit_compiler/height_prediction.hpp"
#include "promptkit_compiler/shot_compiler.hpp"
#include "storyboard/asset_version_payload.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::promptkit {
namespace {

// The entry of one id of the chain: the record's name when the library holds
// it as this role, else the index entry's name, else the id itself.
template <class Records, class HasImage>
PkRefPreview chain_entry(RefRole role, const std::string& id, const Records& records,
                         const PromptkitLibrary& library, HasImage has_image) {
    // The id serves as the name until a better one turns up, so an entry is never nameless for a
    // known id. An asset found only in the index, for example one of another kind, gets its name
    // there but keeps has_starred_image false.
    PkRefPreview entry{role, id, id, false};
    if (auto record = records.find(id); record != records.end()) {
        entry.asset_name = record->second.name;
        entry.has_starred_image = has_image(record->second);
    } else if (auto indexed = library.index.find(id); indexed != library.index.end()) {
        entry.asset_name = indexed->second.name;
    }
    return entry;
}

// The location comes first, then the cast in the shot's order. A blank location id adds no entry,
// while each cast member adds one even when its id is unknown to the library.
std::vector<PkRefPreview> shot_chain(const Shot& shot, const PromptkitLibrary& library) {
    std::vector<PkRefPreview> chain;
    if (!is_blank(shot.location_id)) {
        chain.push_back(chain_entry(RefRole::Location, shot.location_id, library.locations, library,
                                    [](const Location& l) { return l.plate_image.has_value(); }));
    }
    for (const CastMember& member : shot.cast) {
        chain.push_back(chain_entry(RefRole::Character, member.character_id, library.characters,
                                    library,
                                    [](const Character& c) { return c.ref_image.has_value(); }));
    }
    return chain;
}

PkProblem unknown_id_problem(const UnknownId& unknown, const PromptkitLibrary& library) {
    // Blank ids are sorted out before the lookup, so an unfilled field asks for a selection and is
    // not reported as a stale binding.
    if (is_blank(unknown.id)) return NothingSelected{unknown.kind};
    auto indexed = library.index.find(unknown.id);
    // A structured asset of another kind than expected is as stale as a deleted one.
    if (indexed == library.index.end() || indexed->second.structured) {
        return StaleBinding{unknown.kind};
    }
    // Reached only with a valid index entry that is not structured, which is why its name can be
    // read here.
    return UnstructuredAsset{unknown.id, indexed->second.name};
}

// Maps each compile error to one problem. The last branch takes whatever error type is left and
// reads its `character`, so a new alternative of Error without that member stops the build here
// until it gets a branch.
PkProblem problem_of(const Error& error, const PromptkitLibrary& library) {
    return std::visit(
        [&](const auto& e) -> PkProblem {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, Lint>) {
                return LintBlocked{};
            } else if constexpr (std::is_same_v<E, MissingField>) {
                return NothingSelected{e.field};
            } else if constexpr (std::is_same_v<E, UnknownId>) {
                return unknown_id_problem(e, library);
            } else {
                std::string asset_id;
                // The error carries the character's name but no id, so the id is looked up by
                // name. Without a match it stays empty and the problem still shows the name.
                for (const auto& [id, character] : library.characters) {
                    if (character.name == e.character) {
                        asset_id = id;
                        break;
                    }
                }
                return MissingSheet{asset_id, e.character};
            }
        },
        static_cast<const Error::variant&>(error));
}

}  // namespace

PkPreview build_preview(std::expected<Compiled, Error> compiled, const PromptkitLibrary& library,
                        std::vector<PkRefPreview> refs, float predicted_height_pct) {
    PkPreview preview;
    if (compiled) {
        // Only a successful compile can carry the plate warning. The loop has to run before `refs`
        // is moved into the preview below.
        for (const PkRefPreview& entry : refs) {
            if (entry.role == RefRole::Location && !entry.has_starred_image) {
                preview.problem = MissingPlateWarning{entry.asset_id, entry.asset_name};
                break;
            }
        }
        preview.compiled = std::move(*compiled);
    } else {
        // The problem is derived first because the next statement moves the strings out of the
        // error; in the other order it would be built from moved-from text.
        preview.problem = problem_of(compiled.error(), library);
        preview.error = std::visit([](auto& e) { return PkError(std::move(e)); },
                                   static_cast<Error::variant&>(compiled.error()));
    }
    preview.predicted_height_pct = predicted_height_pct;
    preview.refs = std::move(refs);
    return preview;
}

Result<PkPreview> compile_shot_preview(storyboard::StoryboardDb& db, std::string_view project_id,
                                       std::string_view shot_json,
                                       std::optional<storyboard::ComfyQuality> quality) {
    const Shot shot = TRY(parse_shot(shot_json, quality));
    const PromptkitLibrary library = TRY(load_library(db, project_id));
    // Chain and height are worked out before the bible is loaded, so a project without one still
    // gets its checklist and predicted size.
    std::vector<PkRefPreview> refs = shot_chain(shot, library);
    auto location = library.locations.find(shot.location_id);
    // A location id that is blank or not among the library's locations counts as not interior.
    const bool interior = location != library.locations.end() && location->second.interior;
    const float height = predict_height_pct(shot.subject_scale, shot.framing, interior);
    const std::optional<StyleBible> style = TRY(load_style_bible(project_id));
    if (!style) {
        PkPreview preview;
        preview.problem = MissingStyleBible{};
        preview.predicted_height_pct = height;
        preview.refs = std::move(refs);
        return preview;
    }
    return build_preview(compile_shot(shot, library, *style), library, std::move(refs), height);
}

Result<PkPreview> compile_asset_preview(storyboard::StoryboardDb& db, std::string_view project_id,
                                        std::string_view version_id) {
    const storyboard::StructuredAsset asset =
        TRY(storyboard::load_structured_asset(db, version_id));
    const PromptkitLibrary library = TRY(load_library(db, project_id));
    PkPreview preview;
    // Checked before the bible is loaded, so an asset without a payload is reported as
    // unstructured even in a project that has no bible either.
    if (is_blank(asset.payload)) {
        auto indexed = library.index.find(asset.asset_id);
        preview.problem = UnstructuredAsset{
            asset.asset_id, indexed != library.index.end() ? indexed->second.name : asset.asset_id};
        return preview;
    }
    const std::optional<StyleBible> style = TRY(load_style_bible(project_id));
    if (!style) {
        preview.problem = MissingStyleBible{};
        return preview;
    }
    auto compiled =
        TRY(compile_asset_reference(asset.asset_type, asset.payload, asset.version_name, *style));
    // With an empty chain there is no location entry to warn about, so a successful asset compile
    // leaves `problem` unset.
    return build_preview(std::move(compiled), library, {}, 0);
}

}  // namespace tolvane::promptkit
