/*
 * Attaches descriptive text to the shared asset and style bible records for use in the tool
 * schemas. Each overload takes an empty std::type_identity tag naming its record, and
 * argument-dependent lookup through that template argument finds it in tolvane::wire. The first
 * argument of a note is a field name written as a string, so a field renamed in the shared record
 * needs its note renamed too. The using-declarations at the end make the same types reachable from
 * the sidecar's records namespace without creating new ones.
 */
#pragma once
// The schema notes of the asset library tools (list_assets, upsert_asset,
// delete_asset) and of the style bible (set_style_bible); the records are
// shared with the bridge (mcp_wire/records/asset_records.hpp and
// style_bible_records.hpp).

#include "mcp_wire/records/asset_records.hpp"
#include "mcp_wire/records/style_bible_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"
#include "programs/tolvane-mcp/records/shot_records.hpp"

// Declared in the shared records' namespace, where the schema generator looks
// them up.
namespace tolvane::wire {

// Describes the bible as it is read back in a library listing; what may be omitted or cleared when
// writing it is told on SetStyleBibleParams. The ratios are spelled out here while the setter
// lists bare words, so a new aspect means editing both.
constexpr auto schema_notes(std::type_identity<StyleBible>) {
    return mcp::notes(
        "The project's style bible: the visual identity every Compiled-mode render\nin Tolvane "
        "Studio inherits.",
        mcp::note("medium",
                  "Substrate + mark-making (\"colour illustration with black ink linework\")."),
        mcp::note("palette", "Hue families bound to OBJECTS, never to regions of the frame."),
        mcp::note("light_logic", "The light source, its falloff, and what stays dark."),
        mcp::note("line", "Line/contour treatment, when the medium has one."),
        mcp::note(
            "aspect",
            "`\"cinema\"` (2.40:1), `\"screen\"` (16:9), `\"landscape\"` (3:2),\n`\"poster\"` "
            "(2:3), `\"plate\"` (4:5) or `\"square\"` (1:1)."));
}

// Leaving a field out and sending it empty are different requests. After the first call, one that
// carries just an empty line keeps the stored medium and drops the line treatment.
constexpr auto schema_notes(std::type_identity<SetStyleBibleParams>) {
    return mcp::notes(
        "",
        mcp::note("medium",
                  "Required on the first call (a bible IS a medium). Omitted afterwards it\n"
                  "stays as it is."),
        mcp::note("line", "`\"\"` clears the line treatment."),
        mcp::note("aspect",
                  "`\"cinema\"`, `\"screen\"`, `\"landscape\"`, `\"poster\"`, `\"plate\"` or\n"
                  "`\"square\"`."));
}

// A missing image_path means there is no picture to open yet, so callers look at status first. The
// image a shot uses is settled in two steps: a pinned one wins, and without a pin the starred one
// of the version is taken.
constexpr auto schema_notes(std::type_identity<ReferenceImage>) {
    return mcp::notes(
        "One reference image of an asset version. Same `status` vocabulary as\n"
        "[`ShotGeneration`].",
        mcp::note("image_path",
                  "ABSOLUTE path to the PNG — read it directly. Absent until rendered."),
        mcp::note(
            "starred",
            "The starred image is the version's default reference — the one shots\nfall back to "
            "when nothing is pinned."));
}

// Three texts are easily confused: name is what the version is called, label is the name given to
// a snapshot, and shot_prompt is what a shot says in place of the name. With name "Mara", label
// "child" and an empty shot_prompt, a shot says "Mara". When reference_images and pending_job are
// absent because the flag was not set, that tells nothing about whether images exist or a run is
// under way.
constexpr auto schema_notes(std::type_identity<AssetVersion>) {
    return mcp::notes(
        "One snapshot of an asset. Only the current version can be edited; every\nother one is "
        "frozen.",
        mcp::note("version_id", "The id a shot binds to (`subject_asset_version_id` and friends)."),
        mcp::note("name",
                  "What this version is called. A display field like every other one here —\n"
                  "`version_id` is the identity, and a nameless version is still bindable."),
        mcp::note("visual_reference_prompt",
                  "The prompt a reference image of this version is generated from."),
        mcp::note(
            "shot_prompt",
            "What a shot says instead of the bare name when this asset is bound to\nit (\"a tall "
            "woman in dented plate\"). Empty falls back to `name`."),
        mcp::note(
            "label",
            "The user's name for this snapshot (\"child\", \"ruined\"). Empty until a\nsnapshot "
            "names it."),
        mcp::note("is_current", "True for the one version edits land on."),
        mcp::note("reference_images",
                  "Present only when `include_reference_images` was asked for."),
        mcp::note("pending_job",
                  "Present only with `include_reference_images`: the desktop's memory of\nthis "
                  "version's reference-generation run."));
}

// The type alone cannot pick out a cover: one created as "cover" comes back as "item" with
// is_cover true. Nor is the first entry of versions sure to be the current one, since upsert_asset
// can make an older version current again; current_version_id has to be matched against the list.
constexpr auto schema_notes(std::type_identity<Asset>) {
    return mcp::notes(
        "",
        mcp::note(
            "asset_type",
            "`\"character\"`, `\"location\"` or `\"item\"`. A cover reads as `\"item\"` —\n`cover` "
            "is a SECTION, so `is_cover` is what tells you."),
        mcp::note("category_id", "Which Library section it is filed under."),
        mcp::note(
            "is_cover",
            "This is the project's cover — the asset in the built-in Cover Art\nsection, whose "
            "reference image is rendered from the style bible\n(`generate_asset_reference` with "
            "`from_style_bible: true`). Never bound\ninto a shot."),
        mcp::note("current_version_id",
                  "The version edits land on, and the one a shot binds to unless told\notherwise."),
        mcp::note("versions", "Newest first."));
}

// A label may be empty, so it is for display and not for recognising a section. An absent
// base_kind marks a section the user made. The Cover Art section has base_kind "style" although
// the assets in it read as "item", so the two words must not be compared directly.
constexpr auto schema_notes(std::type_identity<AssetCategory>) {
    return mcp::notes(
        "A section of the Library. Sections are the user's own organization of their\nassets, "
        "created and reordered in Tolvane Studio — no tool makes one.",
        mcp::note(
            "label",
            "What the user called this section. A display field, so it degrades to\nempty rather "
            "than failing the whole library listing."),
        mcp::note(
            "base_kind",
            "`\"character\"`, `\"location\"`, `\"item\"` or `\"style\"` (the built-in Cover\nArt "
            "section) for the four built-in sections; absent for a section the\nuser made up."));
}

// Two tools answer with this record. Empty categories in a reply from upsert_asset therefore do
// not mean that the project has no sections; only a listing can tell that.
constexpr auto schema_notes(std::type_identity<AssetsResult>) {
    return mcp::notes(
        "",
        mcp::note("categories",
                  "The Library's sections. Empty on an upsert_asset reply, which describes\n"
                  "one asset rather than the library."),
        mcp::note("style_bible",
                  "The project's style bible, when one has been written — the library\n"
                  "listing is its read surface (write with set_style_bible)."));
}

// A reference render is still going on when generate_asset_reference answers, so its outcome is
// found by calling list_assets again with include_reference_images set. Without the flag neither
// the images nor the pending run are in the result, and a polling caller would see no change.
constexpr auto schema_notes(std::type_identity<ListAssetsParams>) {
    return mcp::notes(
        "", mcp::note("asset_id", "One asset by id. Omit for the whole library."),
        mcp::note("include_reference_images",
                  "Fold each version's reference images (and any in-flight generation run)\n"
                  "into the result. The poll target for generate_asset_reference."));
}

// The label goes to the version being frozen, not to the new one. A snapshot labelled "young"
// leaves a frozen version called "young" and an unnamed draft, which takes the edits from then on.
constexpr auto schema_notes(std::type_identity<SnapshotVersion>) {
    return mcp::notes(
        "Lock in the current version under a name and start a fresh draft from it.",
        mcp::note("label",
                  "Name for the version being locked in (\"young\", \"before the fire\"). The\n"
                  "new draft stays unnamed until the next snapshot."));
}

// Relabelling is allowed on frozen versions because it touches none of what the freeze protects:
// prompts, description and images stay as they were.
constexpr auto schema_notes(std::type_identity<VersionLabel>) {
    return mcp::notes("Rename a version after the fact. Metadata only — its content stays frozen.");
}

// One record serves both creating and changing, and the presence of asset_id decides which.
// Creating needs asset_type and name; with an asset_id the type is fixed and a name renames the
// current version. Tags are replaced, not merged: sending ["a"] to an asset tagged "a" and "b"
// leaves "a" alone, so a caller adding one tag must send the old ones as well.
constexpr auto schema_notes(std::type_identity<UpsertAssetParams>) {
    return mcp::notes(
        "", mcp::note("asset_id", "The asset to change. Omit to create a new one."),
        mcp::note(
            "asset_type",
            "Required when creating: `\"character\"`, `\"location\"`, `\"item\"` or\n`\"cover\"`. "
            "A cover files itself under the built-in Cover Art section —\nleave `category_id` "
            "out — and stores as an `item`, so read `is_cover`\nrather than `asset_type` to "
            "recognize one afterwards. (`\"style\"`, that\nsection's own kind word in "
            "`categories`, is accepted too.) An asset's\ntype never changes afterwards."),
        mcp::note(
            "category_id",
            "Which Library section to file a new asset under, from list_assets'\n`categories`. "
            "Defaults to the built-in section for its type — and for a\ncover that is the only "
            "section allowed."),
        mcp::note(
            "name",
            "Required when creating. On an existing asset this renames the current\nversion."),
        mcp::note("description", "Who or what this is, in prose."),
        mcp::note("visual_reference_prompt",
                  "The prompt reference images of this version are generated from."),
        mcp::note(
            "shot_prompt",
            "What a shot says instead of the bare name when this asset is bound to\nit. Empty "
            "falls back to the name."),
        mcp::note("tags", "Replaces the whole tag list. `[]` clears it."),
        mcp::note("change_note", "What changed in this version, for the user's own history."),
        mcp::note("snapshot", "Lock in the current version and start a fresh draft from it."),
        mcp::note("version_label", "Rename an existing version."),
        mcp::note("set_current_version_id", "Make an older version the current one again."));
}

// The narrowest id given sets how much is deleted: reference_image_id one image, otherwise
// version_id one version, otherwise the whole asset. Forgetting an id thus widens the deletion
// instead of failing, which is why both notes say what is deleted instead.
constexpr auto schema_notes(std::type_identity<DeleteAssetParams>) {
    return mcp::notes(
        "", mcp::note("version_id", "Delete one version of the asset instead of the whole asset."),
        mcp::note("reference_image_id",
                  "Delete one reference image instead. Narrower than `version_id`."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::Asset;
using wire::AssetCategory;
using wire::AssetsResult;
using wire::AssetVersion;
using wire::DeleteAssetParams;
using wire::ListAssetsParams;
using wire::ReferenceImage;
using wire::SetStyleBibleParams;
using wire::SnapshotVersion;
using wire::StyleBible;
using wire::UpsertAssetParams;
using wire::VersionLabel;

}  // namespace tolvane::mcp::records
