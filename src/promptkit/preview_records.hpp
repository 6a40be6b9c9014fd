#pragma once
// The records with which the compiled-shot panel and the asset library see
// the prompt kit, with camelCase keys and tag values: the asset rows of the
// pickers, the style presets, and the preview of one compile with its
// reference chain, its typed failure and the one problem that tells the user
// what to fix. Every key is written. The prompt kit's own records inside them
// keep their snake_case keys.

#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "promptkit_compiler/compiled.hpp"
#include "promptkit_compiler/error.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

// One project asset as the compiled-shot pickers render it; unstructured
// assets appear as disabled rows.
struct PkAssetRow {
    std::string asset_id;
    std::string name;
    // "character", "location" or "item".
    std::string asset_type;
    // The current version carries a non-empty `promptkit_json` that parses.
    bool structured = false;
};
BOOST_DESCRIBE_STRUCT(PkAssetRow, (), (asset_id, name, asset_type, structured))

constexpr auto json_record(std::type_identity<PkAssetRow>) {
    return json::record({.casing = json::Casing::Camel});
}

// The project has no style bible; nothing compiles without one.
struct MissingStyleBible {};
BOOST_DESCRIBE_STRUCT(MissingStyleBible, (), ())

// The bound asset has no structured payload yet.
struct UnstructuredAsset {
    std::string asset_id;
    std::string name;
};
BOOST_DESCRIBE_STRUCT(UnstructuredAsset, (), (asset_id, name))

constexpr auto json_record(std::type_identity<UnstructuredAsset>) {
    return json::record({.casing = json::Casing::Camel});
}

// A structured character without a starred reference sheet, at a scale rung
// that cannot hold described detail.
struct MissingSheet {
    std::string asset_id;
    std::string name;
};
BOOST_DESCRIBE_STRUCT(MissingSheet, (), (asset_id, name))

constexpr auto json_record(std::type_identity<MissingSheet>) {
    return json::record({.casing = json::Casing::Camel});
}

// The compile succeeded but the location has no starred plate: a warning.
struct MissingPlateWarning {
    std::string asset_id;
    std::string name;
};
BOOST_DESCRIBE_STRUCT(MissingPlateWarning, (), (asset_id, name))

constexpr auto json_record(std::type_identity<MissingPlateWarning>) {
    return json::record({.casing = json::Casing::Camel});
}

// A blocking lint rule fired on a field the user can fix.
struct LintBlocked {};
BOOST_DESCRIBE_STRUCT(LintBlocked, (), ())

// The named field is empty: no location picked, no cast, no beat.
struct NothingSelected {
    std::string field;
};
BOOST_DESCRIBE_STRUCT(NothingSelected, (), (field))

// A bound id of the named kind is gone from the project.
struct StaleBinding {
    std::string kind;
};
BOOST_DESCRIBE_STRUCT(StaleBinding, (), (kind))

// Why the compiled surface cannot render yet, as the one action that fixes
// it: {"type": "missingSheet", "assetId": ..., "name": ...}.
struct PkProblem : std::variant<MissingStyleBible, UnstructuredAsset, MissingSheet,
                                MissingPlateWarning, LintBlocked, NothingSelected, StaleBinding> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<PkProblem>) {
    return json::internal_tag("type", json::Rename::Camel);
}

// One entry of a compile's reference chain as the readiness checklist shows
// it; the location entry is there even without a plate.
struct PkRefPreview {
    RefRole role = RefRole::Location;
    std::string asset_id;
    std::string asset_name;
    // The asset has a starred reference image to send.
    bool has_starred_image = false;
};
BOOST_DESCRIBE_STRUCT(PkRefPreview, (), (role, asset_id, asset_name, has_starred_image))

constexpr auto json_record(std::type_identity<PkRefPreview>) {
    return json::record({.casing = json::Casing::Camel});
}

// A named starting point for a project's style bible.
struct PkStylePreset {
    std::string id;
    std::string label;
    StyleBible style;
};
BOOST_DESCRIBE_STRUCT(PkStylePreset, (), (id, label, style))

constexpr auto json_record(std::type_identity<PkStylePreset>) {
    return json::record({.casing = json::Casing::Camel});
}

// The typed compile failure: {"type": "missingField", "ty": ..., "field": ...}.
struct PkError : Error {
    using Error::Error;
};

constexpr auto json_union(std::type_identity<PkError>) {
    return json::internal_tag("type", json::Rename::Camel);
}

// Everything the compiled panel renders from one compile. A blocked compile
// is no command failure: `compiled` is null and `error` says why, so that the
// form the user is still filling in keeps rendering.
struct PkPreview {
    std::optional<Compiled> compiled;
    std::optional<PkError> error;
    // The user-facing classification of `error`, or after a successful
    // compile the missing-plate warning.
    std::optional<PkProblem> problem;
    // The predicted subject height in percent for the shot's scale and framing.
    float predicted_height_pct = 0;
    // The location entry always included.
    std::vector<PkRefPreview> refs;
};
BOOST_DESCRIBE_STRUCT(PkPreview, (), (compiled, error, problem, predicted_height_pct, refs))

constexpr auto json_record(std::type_identity<PkPreview>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::promptkit
