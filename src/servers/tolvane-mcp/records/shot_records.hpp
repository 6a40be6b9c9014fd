/*
 * Defines what the shot tools accept and return, in two styles that serve opposite needs. Results
 * such as Shot are read leniently: most missing members fall back to an initializer, so a sparse
 * reply still decodes. Requests such as UpsertShotParams keep omission visible through
 * std::optional, because leaving a member out means leaving the stored value alone. Both
 * list_shots and upsert_shot answer with ShotsResult, whose shots carry their items and, when
 * present, generations and a pending job. Nested records come before the ones that hold them.
 */
#pragma once
// Records of the storyboard shot tools: list_shots, upsert_shot, delete_shot,
// and the PendingJob a listed shot or asset version may carry.
//
// The bridge does not serve the storyboard routes yet, so apart from
// ShotGeneration these stay the sidecar's. They are not the storyboard
// module's StoryboardShot and shot inputs: those are the interface's records,
// camelCase and keyed `id` with every column, where these are snake_case,
// keyed `shot_id`, fold in items and generations, and mark other members
// optional.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "servers/shared/wire/shot_generation.hpp"
#include "servers/tolvane-mcp/records/record_rules.hpp"

// Declared in the shared record's namespace, where the schema generator looks
// it up.
namespace tolvane::wire {

// Argument-dependent lookup on std::type_identity<ShotGeneration> searches the namespace of the
// template argument, which is tolvane::wire. The using-declaration further down only gives the
// type a second name and does not move it, so an overload placed in mcp::records would not be
// found through the argument. This is also why the helpers are written here as mcp::notes and
// mcp::note.
constexpr auto schema_notes(std::type_identity<ShotGeneration>) {
    return mcp::notes(
        "One generated image of a shot. `status` is `generating` while the render\nruns, "
        "`rendered` when `image_path` is readable, and `error` when\n`error_message` says what "
        "went wrong.",
        mcp::note("image_path",
                  "ABSOLUTE path to the PNG — read it directly. Absent until rendered."),
        mcp::note("backend",
                  "`\"cloud\"` (Tolvane's endpoint) or `\"comfyui\"` (the user's own instance)."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::ShotGeneration;

// Describes a run rather than an image, so it can report a failure for which there is no
// ShotGeneration to carry the error. It hangs off a shot as an optional, where absence means there
// is no run to report.
struct PendingJob {
    std::string status;
    std::optional<std::string> error_code;
    std::optional<std::string> message;
};
BOOST_DESCRIBE_STRUCT(PendingJob, (), (status, error_code, message))
constexpr auto json_record(std::type_identity<PendingJob>) {
    // {"status":"running"} is a complete value: both optionals stay unset and are left out again
    // on writing. A missing status decodes to an empty string, which is none of the named states,
    // so code that branches on it needs a path for that.
    return json::record(TOOL_RECORD, defaulted("status"), absent_ok("error_code"),
                        absent_ok("message"));
}
constexpr auto schema_notes(std::type_identity<PendingJob>) {
    return notes(
        "What the desktop still remembers about a generation run for this target —\nthe only "
        "place a run that failed BEFORE any image entry existed reports why.",
        note("status", "`\"running\"`, `\"failed\"` or `\"done\"`."));
}

// The list_shots handler turns this record into a query string instead of sending it as a JSON
// body. It treats an empty `shot_id` or `file_path` as not given, so
// {"shot_id":"","file_path":"a.md"} filters by file.
struct ListShotsParams {
    std::string project_id;
    std::optional<std::string> file_path;
    std::optional<std::string> shot_id;
    // Unlike the optional flags of a change request, unset and false mean the same here: the
    // handler reads it with value_or(false).
    std::optional<bool> include_generations;
};
BOOST_DESCRIBE_STRUCT(ListShotsParams, (), (project_id, file_path, shot_id, include_generations))
constexpr auto schema_notes(std::type_identity<ListShotsParams>) {
    return notes(
        "",
        note("file_path", "Only the shots anchored to this file. Ignored when `shot_id` is given."),
        note("shot_id", "One shot by id."),
        note("include_generations",
             "Fold each shot's generated images (and any in-flight generation run)\ninto the "
             "result. The poll target for generate_shot_image."));
}

// An item as it is reported back. UpsertShotItem is the narrower form used for sending, with just
// the asset, its version and the role.
struct ShotItem {
    std::string item_id;
    std::string asset_id;
    std::string asset_version_id;
    std::optional<std::string> reference_image_id;
    std::string role;
    std::int64_t sort_order = 0;
    // A missing placement decodes to an empty string, not to "none", so a comparison with "none"
    // alone does not cover both.
    std::string placement;
    std::string pose;
};
BOOST_DESCRIBE_STRUCT(ShotItem, (),
                      (item_id, asset_id, asset_version_id, reference_image_id, role, sort_order,
                       placement, pose))
constexpr auto json_record(std::type_identity<ShotItem>) {
    // `asset_id` is the one member without a rule, since it is what identifies the item.
    // {"asset_id":"a1"} is enough to decode: the text members become empty, sort_order becomes 0
    // and reference_image_id stays unset.
    return json::record(TOOL_RECORD, defaulted("item_id"), defaulted("asset_version_id"),
                        absent_ok("reference_image_id"), defaulted("role"), defaulted("sort_order"),
                        defaulted("placement"), defaulted("pose"));
}
constexpr auto schema_notes(std::type_identity<ShotItem>) {
    return notes(
        "One asset bound into a shot beyond its subject and location.",
        note("item_id",
             "Studio's own row id. Items are addressed by `asset_id` in upsert_shot —\nthis is "
             "here so a result can be matched against what was sent."),
        note("role", "`\"item\"` (a prop) or `\"subject\"` (an extra character)."),
        note("placement",
             "Where this one stands in frame: `\"none\"`, `\"left\"`, `\"right\"`,\n"
             "`\"centre\"`, `\"together\"`."),
        note("pose", "What this one is doing. Empty when unset."));
}

// One shot with everything the tools report about it. Plain members have a usable empty value and
// are written even when empty; optional members drop their key when unset. A new member needs a
// choice between the two, and it must also be added to the describe list, because code that walks
// the description does not see a member missing from it.
struct Shot {
    std::string shot_id;
    std::string file_path;
    std::string start_paragraph_id;
    std::string end_paragraph_id;
    // Kept exactly as received. No step in this record turns an empty value into "start", so a
    // reader has to apply that reading itself.
    std::string anchor_position;
    std::string title;
    std::string beat_description;
    std::string prompt_text;
    std::string style_id;
    std::string framing;
    std::string camera_height;
    std::string subject_placement;
    std::string subject_pose;
    std::string subject_scale;
    // From here to chosen_generation_id, an unset optional means that nothing is bound, pinned or
    // chosen, and the key is left out. This differs from style_id, where the same idea is
    // expressed by an empty string that is still written.
    std::optional<std::string> style_asset_version_id;
    std::optional<std::string> subject_asset_version_id;
    // A pin refines the binding next to it: the image belongs to the bound subject version, so it
    // has no meaning without subject_asset_version_id. The location pair works the same way.
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> location_reference_image_id;
    std::optional<std::string> chosen_generation_id;
    std::string status;
    std::int64_t sort_order = 0;
    std::string created_at;
    std::string updated_at;
    // Not optional, so a missing key and an empty list both decode to an empty vector, which is
    // written as []. `generations` below is optional because there an absent list and an empty one
    // say different things: not requested, as against requested with none made.
    std::vector<ShotItem> items;
    std::optional<std::vector<ShotGeneration>> generations;
    std::optional<PendingJob> pending_job;
};
BOOST_DESCRIBE_STRUCT(Shot, (),
                      (shot_id, file_path, start_paragraph_id, end_paragraph_id, anchor_position,
                       title, beat_description, prompt_text, style_id, framing, camera_height,
                       subject_placement, subject_pose, subject_scale, style_asset_version_id,
                       subject_asset_version_id, subject_reference_image_id,
                       location_asset_version_id, location_reference_image_id, chosen_generation_id,
                       status, sort_order, created_at, updated_at, items, generations, pending_job))
constexpr auto json_record(std::type_identity<Shot>) {
    // `shot_id` alone has no rule. {"shot_id":"s1"} therefore decodes to a shot with empty text
    // members, sort_order 0, no items, and unset bindings, generations and pending job. A member
    // added to Shot without a rule here would not get that leniency, so replies from a desktop
    // that does not send it yet would be affected.
    return json::record(
        TOOL_RECORD, defaulted("file_path"), defaulted("start_paragraph_id"),
        defaulted("end_paragraph_id"), defaulted("anchor_position"), defaulted("title"),
        defaulted("beat_description"), defaulted("prompt_text"), defaulted("style_id"),
        defaulted("framing"), defaulted("camera_height"), defaulted("subject_placement"),
        defaulted("subject_pose"), defaulted("subject_scale"), absent_ok("style_asset_version_id"),
        absent_ok("subject_asset_version_id"), absent_ok("subject_reference_image_id"),
        absent_ok("location_asset_version_id"), absent_ok("location_reference_image_id"),
        absent_ok("chosen_generation_id"), defaulted("status"), defaulted("sort_order"),
        defaulted("created_at"), defaulted("updated_at"), defaulted("items"),
        absent_ok("generations"), absent_ok("pending_job"));
}
constexpr auto schema_notes(std::type_identity<Shot>) {
    return notes(
        "", note("file_path", "Project-relative path of the file this shot is anchored to."),
        note("start_paragraph_id", "First paragraph of the range this shot illustrates."),
        note("end_paragraph_id",
             "Last paragraph of that range (the same id as `start_paragraph_id` for a\n"
             "one-paragraph shot)."),
        note("anchor_position",
             "Which half of that range this shot's image plays over: `\"start\"` or\n`\"end\"`. "
             "Empty on shots from an older desktop, which read as `\"start\"`."),
        note("beat_description", "What happens in this shot, in the user's words."),
        note("prompt_text", "Extra prompt text appended when the image is generated."),
        note("style_id", "Visual style id from Studio's style catalog. Empty means no style."),
        note("framing",
             "`\"none\"`, `\"wide\"`, `\"medium\"`, `\"close\"`, `\"pov\"`, `\"over_shoulder\"`."),
        note("camera_height", "`\"none\"`, `\"ground\"`, `\"chest\"`, `\"eye\"`, `\"high\"`."),
        note("subject_scale",
             "`\"none\"`, `\"speck\"`, `\"distant\"`, `\"medium\"`, `\"full\"`, `\"dominant\"`."),
        note("subject_asset_version_id", "The character this shot is of, as an asset VERSION id."),
        note("subject_reference_image_id",
             "Which reference image of that character the shot is pinned to. Set by\nthe user in "
             "Tolvane Studio; clear it with `clear.subject_image`."),
        note("location_asset_version_id",
             "The place this shot happens in, as an asset VERSION id."),
        note("chosen_generation_id",
             "The generated image the user picked as this shot's final one."),
        note("status",
             "`\"anchored\"` while both paragraphs still exist in the file,\n`\"orphaned\"` once "
             "the text they named has been deleted."),
        note("items", "Assets bound into this shot beyond its subject and location."),
        note("generations", "Present only when `include_generations` was asked for. Newest first."),
        note("pending_job",
             "Present only with `include_generations`: the desktop's memory of this\nshot's "
             "generation run, including a failure that never made an entry."));
}

// Shared by list_shots and upsert_shot, so a caller reads a changed shot in the same shape as a
// listed one. The `shots` key keeps the top level an object.
struct ShotsResult {
    std::vector<Shot> shots;
};
BOOST_DESCRIBE_STRUCT(ShotsResult, (), (shots))

struct ClearShotBindings {
    // These flags exist because UpsertShotParams reads an omitted binding as "keep it" and so
    // needs another way to say "remove it". Plain bools suffice: there is no difference to
    // preserve between a missing flag and a false one.
    bool subject = false;
    bool subject_image = false;
    bool location = false;
    bool location_image = false;
};
BOOST_DESCRIBE_STRUCT(ClearShotBindings, (), (subject, subject_image, location, location_image))
constexpr auto json_record(std::type_identity<ClearShotBindings>) {
    // {"subject_image":true} decodes with the other three flags false, so it un-pins the image and
    // leaves the character and the location alone. An empty object clears nothing.
    return json::record(TOOL_RECORD, defaulted("subject"), defaulted("subject_image"),
                        defaulted("location"), defaulted("location_image"));
}
constexpr auto schema_notes(std::type_identity<ClearShotBindings>) {
    return notes(
        "Which of a shot's bindings to remove. Each flag is independent, and every\none defaults "
        "to false (nothing is ever cleared unless you ask).",
        note("subject",
             "Un-bind the character — which also drops its pinned reference image and\nits "
             "placement and pose, since all three describe that character."),
        note("subject_image",
             "Un-pin the character's reference image, keeping the character bound."),
        note("location", "Un-bind the location, which also drops its pinned reference image."),
        note("location_image",
             "Un-pin the location's reference image, keeping the location bound."));
}

// Leaving out the version or the role drops the key from the request instead of filling in a value
// here. The defaults named in the notes are therefore applied by the receiver, and this record
// never holds them.
struct UpsertShotItem {
    std::string asset_id;
    std::optional<std::string> asset_version_id;
    std::optional<std::string> role;
};
BOOST_DESCRIBE_STRUCT(UpsertShotItem, (), (asset_id, asset_version_id, role))
constexpr auto json_record(std::type_identity<UpsertShotItem>) {
    return json::record(TOOL_RECORD, absent_ok("asset_version_id"), absent_ok("role"));
}
constexpr auto schema_notes(std::type_identity<UpsertShotItem>) {
    return notes("One asset to bind into the shot.", note("asset_id", "From list_assets."),
                 note("asset_version_id",
                      "A specific version of that asset. Defaults to the version the user is\n"
                      "currently working on."),
                 note("role",
                      "`\"item\"` (the default) for a prop, or `\"subject\"` for an extra\n"
                      "character in the shot."));
}

// A partial update: the tool call is decoded into this record, and the same record is then sent as
// the POST body. Omission means "keep", and removal has its own spelling for each kind of member:
// "" for free text and the style id, "none" for the fixed choices, and a `clear` flag for the
// subject and location bindings and their images. {"project_id":"p1","shot_id":"s1","title":""}
// empties the title and leaves the framing untouched.
struct UpsertShotParams {
    std::string project_id;
    // Its presence selects between changing and creating. The members a new shot needs are
    // optional in the type, because a change may omit them, so that requirement is stated in the
    // notes and not by the codec rules.
    std::optional<std::string> shot_id;
    std::optional<std::string> file_path;
    std::optional<std::string> start_paragraph_id;
    std::optional<std::string> end_paragraph_id;
    std::optional<std::string> anchor_position;
    std::optional<std::string> title;
    std::optional<std::string> beat_description;
    std::optional<std::string> prompt_text;
    std::optional<std::string> style_id;
    std::optional<std::string> framing;
    std::optional<std::string> camera_height;
    std::optional<std::string> subject_placement;
    std::optional<std::string> subject_pose;
    std::optional<std::string> subject_scale;
    std::optional<std::string> style_asset_version_id;
    std::optional<std::string> subject_asset_version_id;
    std::optional<std::string> location_asset_version_id;
    std::optional<std::string> subject_reference_image_id;
    std::optional<std::string> location_reference_image_id;
    std::optional<std::string> chosen_generation_id;
    // Leaving this out and passing {} have the same effect, since every flag inside defaults to
    // false.
    std::optional<ClearShotBindings> clear;
    // Replaces the whole list, so an unset optional and an empty vector must stay distinct. With
    // items A and B bound, omitting the key keeps both, [] removes both, and sending A alone drops
    // B. Adding an item therefore means sending the existing ones along with it.
    std::optional<std::vector<UpsertShotItem>> items;
};
BOOST_DESCRIBE_STRUCT(UpsertShotParams, (),
                      (project_id, shot_id, file_path, start_paragraph_id, end_paragraph_id,
                       anchor_position, title, beat_description, prompt_text, style_id, framing,
                       camera_height, subject_placement, subject_pose, subject_scale,
                       style_asset_version_id, subject_asset_version_id, location_asset_version_id,
                       subject_reference_image_id, location_reference_image_id,
                       chosen_generation_id, clear, items))
constexpr auto json_record(std::type_identity<UpsertShotParams>) {
    // `project_id` is the sole member without a rule. For the others, absent_ok together with
    // skip_absent carries the meaning of the update: an omitted member is left out of the body,
    // not sent as null. A new optional member belongs in this list too.
    return json::record(
        TOOL_RECORD, absent_ok("shot_id"), absent_ok("file_path"), absent_ok("start_paragraph_id"),
        absent_ok("end_paragraph_id"), absent_ok("anchor_position"), absent_ok("title"),
        absent_ok("beat_description"), absent_ok("prompt_text"), absent_ok("style_id"),
        absent_ok("framing"), absent_ok("camera_height"), absent_ok("subject_placement"),
        absent_ok("subject_pose"), absent_ok("subject_scale"), absent_ok("style_asset_version_id"),
        absent_ok("subject_asset_version_id"), absent_ok("location_asset_version_id"),
        absent_ok("subject_reference_image_id"), absent_ok("location_reference_image_id"),
        absent_ok("chosen_generation_id"), absent_ok("clear"), absent_ok("items"));
}
// These texts are where a caller learns how to keep, clear or replace each member, since the types
// show only that a member may be missing. A change to one of those conventions has to be made here
// as well.
constexpr auto schema_notes(std::type_identity<UpsertShotParams>) {
    return notes(
        "", note("shot_id", "The shot to change. Omit to create a new one."),
        note("file_path",
             "Required when creating: the markdown file the shot illustrates. A shot\ncan't be "
             "moved to another file later."),
        note("start_paragraph_id",
             "First paragraph of the range this shot covers — a paragraph id from\nread_file or "
             "write_file. Required when creating; pass it together with\n`end_paragraph_id` to "
             "re-anchor an existing shot."),
        note("end_paragraph_id",
             "Last paragraph of that range. Pass the same id as `start_paragraph_id`\nfor a "
             "single-paragraph shot."),
        note("anchor_position",
             "Which half of the range this shot's image plays over: `\"start\"` (the\ndefault) or "
             "`\"end\"`. Can be sent on its own, without re-anchoring."),
        note("title", "Short name for the shot. `\"\"` clears it."),
        note("beat_description", "What happens in this shot. `\"\"` clears it."),
        note("prompt_text",
             "Extra prompt text used when the image is generated. `\"\"` clears it."),
        note("style_id", "A style id from Studio's style catalog. `\"\"` clears it."),
        note("framing",
             "`\"wide\"`, `\"medium\"`, `\"close\"`, `\"pov\"`, `\"over_shoulder\"` — "
             "or\n`\"none\"` "
             "to clear it."),
        note("camera_height",
             "`\"ground\"`, `\"chest\"`, `\"eye\"`, `\"high\"` — or `\"none\"` to clear it."),
        note("subject_placement",
             "Where the character stands: `\"left\"`, `\"right\"`, `\"centre\"`,\n`\"together\"` — "
             "or `\"none\"` to clear it."),
        note(
            "subject_pose",
            "What the character is doing, in free text (\"kneeling in prayer\"). An\naction, not a "
            "mood. `\"\"` clears it."),
        note(
            "subject_scale",
            "How much of the frame the character fills: `\"speck\"`, `\"distant\"`,\n`\"medium\"`, "
            "`\"full\"`, `\"dominant\"` — or `\"none\"` to clear it."),
        note("style_asset_version_id", "Bind a style asset, by asset VERSION id from list_assets."),
        note("subject_asset_version_id",
             "Bind the character this shot is of, by asset VERSION id. Use `clear` to\nun-bind — "
             "there is no value here that removes one."),
        note("location_asset_version_id",
             "Bind the place this shot happens in, by asset VERSION id. Use `clear` to\nun-bind."),
        note("subject_reference_image_id",
             "Pin one of the SUBJECT version's reference images, by id from\nlist_assets with "
             "`include_reference_images`. Needs the subject bound\n(in this call or already). "
             "Un-pin via `clear.subject_image`."),
        note("location_reference_image_id",
             "Same, for the location slot. Un-pin via `clear.location_image`."),
        note("chosen_generation_id",
             "Mark one of THIS shot's generated images as its chosen one, by id from\nlist_shots "
             "with `include_generations`. Replaceable but not clearable —\ndeleting the generation "
             "un-chooses it."),
        note("clear",
             "Remove bindings. This is the ONLY way to un-bind — omitting a binding\nabove leaves "
             "it exactly as it was."),
        note("items",
             "The shot's item bindings, in full. Omit to leave them alone; pass `[]`\nto remove "
             "them all."));
}

// The optional id decides what is deleted. {"project_id":"p1","shot_id":"s1"} names the whole
// shot; adding "generation_id":"g1" narrows the request to one image. Dropping that id on the way
// would widen the delete, so it has to be passed on whenever it was given.
struct DeleteShotParams {
    std::string project_id;
    std::string shot_id;
    std::optional<std::string> generation_id;
};
BOOST_DESCRIBE_STRUCT(DeleteShotParams, (), (project_id, shot_id, generation_id))
constexpr auto json_record(std::type_identity<DeleteShotParams>) {
    return json::record(TOOL_RECORD, absent_ok("generation_id"));
}
constexpr auto schema_notes(std::type_identity<DeleteShotParams>) {
    return notes("", note("generation_id",
                          "Delete one generated image of the shot instead of the shot itself."));
}

}  // namespace tolvane::mcp::records
