#pragma once
// The records with which the compiled-shot panel and the asset library see
// the prompt kit, with camelCase keys and tag values: the asset rows of the
// pickers and the one problem that tells the user what to fix. Every key is
// written.

#include <string>
#include <type_traits>
#include <variant>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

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

}  // namespace tolvane::promptkit
