/*
 * Defines the plain records that the asset tools take and return, with the rules for their JSON
 * form and the texts for their schemas. A record has up to four pieces that must stay in step: the
 * struct, its Boost.Describe member list, its json_record rules and its schema_notes. The last two
 * are overloads chosen by std::type_identity, so they need no object of the record. Results nest
 * from AssetsResult down through assets and versions to reference images. Rules and notes name a
 * field by string, so renaming a member means changing those strings too.
 */
#pragma once
// Records of the asset library tools (list_assets, upsert_asset, delete_asset)
// and the schema notes of the style bible's (set_style_bible), whose records
// are shared with the bridge (servers/shared/wire/style_bible_records.hpp).
//
// The bridge does not serve the asset routes yet, so their records stay the
// sidecar's. They are not the storyboard module's Asset, AssetVersion and
// AssetCategory: those are the interface's records, camelCase and keyed `id`,
// where these are snake_case, keyed `asset_id` / `category_id` /
// `version_id`, and fold in reference images and pending jobs, which the
// interface reads with commands of their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servers/shared/wire/style_bible_records.hpp"
#include "servers/tolvane-mcp/records/record_rules.hpp"
#include "servers/tolvane-mcp/records/shot_records.hpp"

// Declared in the shared records' namespace, where the schema generator looks
// them up.
namespace tolvane::wire {

constexpr auto schema_notes(std::type_identity<StyleBible>) {
    // Adjacent literals join into one string, so where the source wraps has no effect; only a
    // written \n puts a line break into the text.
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

// Leaving a field out and sending an empty string are different requests here, and the notes have
// to keep them apart for the calling model.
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

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::SetStyleBibleParams;
using wire::StyleBible;

// The innermost result record, held by value in a version's reference_images.
struct ReferenceImage {
    std::string reference_image_id;
    // Plain text rather than an enum, so the type itself accepts a status word it does not know.
    std::string status;
    // Optional so that an image still to be rendered is told apart from one with a path; check it
    // before use.
    std::optional<std::string> image_path;
    bool starred = false;
    std::string label;
    std::optional<std::string> error_message;
};

// The empty parentheses say that the struct has no base classes. Code that walks the description
// sees just the members listed, so a new field must be added here as well as in the struct.
BOOST_DESCRIBE_STRUCT(ReferenceImage, (),
                      (reference_image_id, status, image_path, starred, label, error_message))

constexpr auto json_record(std::type_identity<ReferenceImage>) {
    // The id is the one field without a rule here; the others are marked as defaulted or as
    // allowed to be absent.
    return json::record(TOOL_RECORD, defaulted("status"), absent_ok("image_path"),
                        defaulted("starred"), defaulted("label"), absent_ok("error_message"));
}

constexpr auto schema_notes(std::type_identity<ReferenceImage>) {
    return notes(
        "One reference image of an asset version. Same `status` vocabulary as\n"
        "[`ShotGeneration`].",
        note("image_path", "ABSOLUTE path to the PNG — read it directly. Absent until rendered."),
        note("starred",
             "The starred image is the version's default reference — the one shots\nfall back to "
             "when nothing is pinned."));
}

// Text fields are plain strings, so an empty one and an unset one look the same. The two optional
// members at the end depend on what the caller asked for.
struct AssetVersion {
    std::string version_id;
    std::int32_t version_number = 0;
    std::string name;
    std::string description;
    std::string visual_reference_prompt;
    // Empty is a meaningful value: a shot then uses the name, so a reader must handle that case
    // rather than print nothing.
    std::string shot_prompt;
    std::vector<std::string> tags;
    std::string change_note;
    std::string label;
    // Carried as text; nothing here parses it or checks its format.
    std::string created_at;
    // Asset::current_version_id tells the same fact from the other side, so code that fills an
    // asset must keep the two in agreement.
    bool is_current = false;
    // The optional around the list keeps two cases apart: nullopt means the images were not asked
    // for, an empty list that they were and there are none.
    std::optional<std::vector<ReferenceImage>> reference_images;
    // Absence alone does not prove that no run exists, since the field is also missing when the
    // images were not asked for.
    std::optional<PendingJob> pending_job;
};

BOOST_DESCRIBE_STRUCT(AssetVersion, (),
                      (version_id, version_number, name, description, visual_reference_prompt,
                       shot_prompt, tags, change_note, label, created_at, is_current,
                       reference_images, pending_job))

constexpr auto json_record(std::type_identity<AssetVersion>) {
    // Plain members are marked defaulted and optional ones absent_ok. version_id gets neither, as
    // it is the identity that a shot binds to.
    return json::record(TOOL_RECORD, defaulted("version_number"), defaulted("name"),
                        defaulted("description"), defaulted("visual_reference_prompt"),
                        defaulted("shot_prompt"), defaulted("tags"), defaulted("change_note"),
                        defaulted("label"), defaulted("created_at"), defaulted("is_current"),
                        absent_ok("reference_images"), absent_ok("pending_job"));
}

constexpr auto schema_notes(std::type_identity<AssetVersion>) {
    return notes(
        "One snapshot of an asset. Only the current version can be edited; every\nother one is "
        "frozen.",
        note("version_id", "The id a shot binds to (`subject_asset_version_id` and friends)."),
        note("name",
             "What this version is called. A display field like every other one here —\n"
             "`version_id` is the identity, and a nameless version is still bindable."),
        note("visual_reference_prompt",
             "The prompt a reference image of this version is generated from."),
        note("shot_prompt",
             "What a shot says instead of the bare name when this asset is bound to\nit (\"a tall "
             "woman in dented plate\"). Empty falls back to `name`."),
        note("label",
             "The user's name for this snapshot (\"child\", \"ruined\"). Empty until a\nsnapshot "
             "names it."),
        note("is_current", "True for the one version edits land on."),
        note("reference_images", "Present only when `include_reference_images` was asked for."),
        note("pending_job",
             "Present only with `include_reference_images`: the desktop's memory of\nthis "
             "version's reference-generation run."));
}

// An asset holds its identity and filing, while names, prompts and tags live in its versions.
// Renaming an asset therefore means changing a version.
struct Asset {
    std::string asset_id;
    // Not enough to recognize a cover, which reads as "item" here; test is_cover for that.
    std::string asset_type;
    std::optional<std::string> category_id;
    bool is_cover = false;
    // Optional, so a reader must allow for an asset that names no current version.
    std::optional<std::string> current_version_id;
    std::string created_at;
    std::string updated_at;
    // The first entry is the newest but need not be the current one, because an older version can
    // be made current again. With versions 3, 2, 1 and version 1 current, the first entry is 3;
    // look for is_current or match current_version_id.
    std::vector<AssetVersion> versions;
};

BOOST_DESCRIBE_STRUCT(Asset, (),
                      (asset_id, asset_type, category_id, is_cover, current_version_id, created_at,
                       updated_at, versions))

constexpr auto json_record(std::type_identity<Asset>) {
    // asset_id alone has no rule. Even the version list is defaulted, so code that reads an asset
    // must not count on a first entry.
    return json::record(TOOL_RECORD, defaulted("asset_type"), absent_ok("category_id"),
                        defaulted("is_cover"), absent_ok("current_version_id"),
                        defaulted("created_at"), defaulted("updated_at"), defaulted("versions"));
}

constexpr auto schema_notes(std::type_identity<Asset>) {
    return notes(
        "",
        note(
            "asset_type",
            "`\"character\"`, `\"location\"` or `\"item\"`. A cover reads as `\"item\"` —\n`cover` "
            "is a SECTION, so `is_cover` is what tells you."),
        note("category_id", "Which Library section it is filed under."),
        note("is_cover",
             "This is the project's cover — the asset in the built-in Cover Art\nsection, whose "
             "reference image is rendered from the style bible\n(`generate_asset_reference` with "
             "`from_style_bible: true`). Never bound\ninto a shot."),
        note("current_version_id",
             "The version edits land on, and the one a shot binds to unless told\notherwise."),
        note("versions", "Newest first."));
}

// Assets point to a section through their category_id; the section itself holds a count, not a
// list.
struct AssetCategory {
    std::string category_id;
    std::string label;
    // Do not match this against Asset::asset_type to find a section's assets: the Cover Art
    // section has "style" here while the cover in it reads as "item". Compare category_id instead.
    std::optional<std::string> base_kind;
    bool is_builtin = false;
    std::int64_t sort_order = 0;
    std::int64_t asset_count = 0;
};

BOOST_DESCRIBE_STRUCT(AssetCategory, (),
                      (category_id, label, base_kind, is_builtin, sort_order, asset_count))

constexpr auto json_record(std::type_identity<AssetCategory>) {
    // Display and ordering fields are defaulted so that one incomplete section does not cost the
    // reader the whole listing. category_id has no rule, since assets refer to it.
    return json::record(TOOL_RECORD, defaulted("label"), absent_ok("base_kind"),
                        defaulted("is_builtin"), defaulted("sort_order"), defaulted("asset_count"));
}

constexpr auto schema_notes(std::type_identity<AssetCategory>) {
    return notes(
        "A section of the Library. Sections are the user's own organization of their\nassets, "
        "created and reordered in Tolvane Studio — no tool makes one.",
        note("label",
             "What the user called this section. A display field, so it degrades to\nempty rather "
             "than failing the whole library listing."),
        note("base_kind",
             "`\"character\"`, `\"location\"`, `\"item\"` or `\"style\"` (the built-in Cover\nArt "
             "section) for the four built-in sections; absent for a section the\nuser made up."));
}

// Serves both as the library listing and as the reply to an upsert, so an empty section list does
// not mean that the library has no sections.
struct AssetsResult {
    std::vector<AssetCategory> categories;
    std::vector<Asset> assets;
    // Optional because a project may have no style bible yet, which differs from one whose texts
    // are empty.
    std::optional<StyleBible> style_bible;
};

BOOST_DESCRIBE_STRUCT(AssetsResult, (), (categories, assets, style_bible))

constexpr auto json_record(std::type_identity<AssetsResult>) {
    // assets has no rule, unlike the two fields around it: it is the part that a listing and an
    // upsert reply both exist to carry.
    return json::record(TOOL_RECORD, defaulted("categories"), absent_ok("style_bible"));
}

constexpr auto schema_notes(std::type_identity<AssetsResult>) {
    return notes("",
                 note("categories",
                      "The Library's sections. Empty on an upsert_asset reply, which describes\n"
                      "one asset rather than the library."),
                 note("style_bible",
                      "The project's style bible, when one has been written — the library\n"
                      "listing is its read surface (write with set_style_bible)."));
}

struct ListAssetsParams {
    std::string project_id;
    std::optional<std::string> asset_id;
    // An optional flag can be left out, which the type keeps distinct from an explicit false.
    std::optional<bool> include_reference_images;
};

BOOST_DESCRIBE_STRUCT(ListAssetsParams, (), (project_id, asset_id, include_reference_images))

constexpr auto schema_notes(std::type_identity<ListAssetsParams>) {
    return notes("", note("asset_id", "One asset by id. Omit for the whole library."),
                 note("include_reference_images",
                      "Fold each version's reference images (and any in-flight generation run)\n"
                      "into the result. The poll target for generate_asset_reference."));
}

// The request is the presence of this object, not its content. It is a record rather than a bare
// string so that a snapshot can be asked for without naming it.
struct SnapshotVersion {
    std::string label;
};

BOOST_DESCRIBE_STRUCT(SnapshotVersion, (), (label))

constexpr auto json_record(std::type_identity<SnapshotVersion>) {
    // Lets "snapshot": {} stand as a full request, with the label left empty.
    return json::record(TOOL_RECORD, defaulted("label"));
}

constexpr auto schema_notes(std::type_identity<SnapshotVersion>) {
    return notes("Lock in the current version under a name and start a fresh draft from it.",
                 note("label",
                      "Name for the version being locked in (\"young\", \"before the fire\"). The\n"
                      "new draft stays unnamed until the next snapshot."));
}

// Carries its own version id, so it can name a version other than the current one. SnapshotVersion
// has no id because it acts on the current version.
struct VersionLabel {
    std::string version_id;
    std::string label;
};

BOOST_DESCRIBE_STRUCT(VersionLabel, (), (version_id, label))

constexpr auto schema_notes(std::type_identity<VersionLabel>) {
    return notes("Rename a version after the fact. Metadata only — its content stays frozen.");
}

// One record covers both creating and changing, and asset_id decides which. The type can therefore
// not enforce that a new asset needs asset_type and name: those are optional here, and the code
// that handles the call has to check them.
struct UpsertAssetParams {
    std::string project_id;
    std::optional<std::string> asset_id;
    std::optional<std::string> asset_type;
    std::optional<std::string> category_id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> visual_reference_prompt;
    // An empty string is a real value that makes shots fall back to the name, so it must not be
    // treated like an omitted field.
    std::optional<std::string> shot_prompt;
    // The list is replaced, not merged: with tags a and b stored, sending c leaves just c, and
    // adding c means sending a, b and c. An empty list is a change, a missing one is not.
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> change_note;
    std::optional<SnapshotVersion> snapshot;
    std::optional<VersionLabel> version_label;
    // Switches which version is current, whereas snapshot starts a new draft and version_label
    // touches a name only.
    std::optional<std::string> set_current_version_id;
};

BOOST_DESCRIBE_STRUCT(UpsertAssetParams, (),
                      (project_id, asset_id, asset_type, category_id, name, description,
                       visual_reference_prompt, shot_prompt, tags, change_note, snapshot,
                       version_label, set_current_version_id))

constexpr auto json_record(std::type_identity<UpsertAssetParams>) {
    // project_id is the sole field without a rule; the rest may be absent, including the two
    // nested requests.
    return json::record(TOOL_RECORD, absent_ok("asset_id"), absent_ok("asset_type"),
                        absent_ok("category_id"), absent_ok("name"), absent_ok("description"),
                        absent_ok("visual_reference_prompt"), absent_ok("shot_prompt"),
                        absent_ok("tags"), absent_ok("change_note"), absent_ok("snapshot"),
                        absent_ok("version_label"), absent_ok("set_current_version_id"));
}

constexpr auto schema_notes(std::type_identity<UpsertAssetParams>) {
    return notes(
        "", note("asset_id", "The asset to change. Omit to create a new one."),
        note("asset_type",
             "Required when creating: `\"character\"`, `\"location\"`, `\"item\"` or\n`\"cover\"`. "
             "A cover files itself under the built-in Cover Art section —\nleave `category_id` "
             "out — and stores as an `item`, so read `is_cover`\nrather than `asset_type` to "
             "recognize one afterwards. (`\"style\"`, that\nsection's own kind word in "
             "`categories`, is accepted too.) An asset's\ntype never changes afterwards."),
        note("category_id",
             "Which Library section to file a new asset under, from list_assets'\n`categories`. "
             "Defaults to the built-in section for its type — and for a\ncover that is the only "
             "section allowed."),
        note("name",
             "Required when creating. On an existing asset this renames the current\nversion."),
        note("description", "Who or what this is, in prose."),
        note("visual_reference_prompt",
             "The prompt reference images of this version are generated from."),
        note("shot_prompt",
             "What a shot says instead of the bare name when this asset is bound to\nit. Empty "
             "falls back to the name."),
        note("tags", "Replaces the whole tag list. `[]` clears it."),
        note("change_note", "What changed in this version, for the user's own history."),
        note("snapshot", "Lock in the current version and start a fresh draft from it."),
        note("version_label", "Rename an existing version."),
        note("set_current_version_id", "Make an older version the current one again."));
}

// The optional ids narrow what is deleted, from the asset to one version to one image. Losing one
// on the way widens the request: with asset A and version V just V goes, without the version id
// all of A does.
struct DeleteAssetParams {
    std::string project_id;
    std::string asset_id;
    std::optional<std::string> version_id;
    // The narrowest target, so it has to be looked at before version_id and before falling back to
    // the whole asset.
    std::optional<std::string> reference_image_id;
};

BOOST_DESCRIBE_STRUCT(DeleteAssetParams, (), (project_id, asset_id, version_id, reference_image_id))

constexpr auto json_record(std::type_identity<DeleteAssetParams>) {
    // Just the narrowing ids may be absent. asset_id stays without a rule, so even the deletion of
    // a single image names its asset.
    return json::record(TOOL_RECORD, absent_ok("version_id"), absent_ok("reference_image_id"));
}

constexpr auto schema_notes(std::type_identity<DeleteAssetParams>) {
    return notes("",
                 note("version_id", "Delete one version of the asset instead of the whole asset."),
                 note("reference_image_id",
                      "Delete one reference image instead. Narrower than `version_id`."));
}

}  // namespace tolvane::mcp::records
