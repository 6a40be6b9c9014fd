/*
 * Holds the texts that explain the storyboard records to a calling agent, from listing shots to
 * changing and deleting them. The read side (Shot and the records nested in it) and the write side
 * (UpsertShotParams with its items and clear flags) share many field names and value lists, so a
 * change to one often needs the same change in the other. The texts are constants picked by record
 * type: they state the tools' rules but enforce none. Argument-dependent lookup searches the
 * namespace a record is declared in, which the aliases at the end do not alter.
 */
#pragma once
// The schema notes of the storyboard shot tools (list_shots, upsert_shot,
// delete_shot) and of the PendingJob a listed shot or asset version may carry.
// The records are shared with the bridge (mcp_wire/records/shot_records.hpp).

#include "mcp_wire/records/shot_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"

// Declared in the shared records' namespace, where the schema generator looks
// them up.
namespace tolvane::wire {

// Adjacent literals are joined into one string, so the places where the source splits a text mean
// nothing; a line break reaches the reader only where \n is written. Keep the space at the end of
// a piece, or two words run together. The status values decide which field to read: image_path for
// rendered, error_message for error.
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

// A run that fails early leaves no ShotGeneration to carry its error, so a caller polling the
// generations alone would see nothing change. The status words also differ between the two
// records: running and done here, generating and rendered there.
constexpr auto schema_notes(std::type_identity<PendingJob>) {
    return mcp::notes(
        "What the desktop still remembers about a generation run for this target —\nthe only "
        "place a run that failed BEFORE any image entry existed reports why.",
        mcp::note("status", "`\"running\"`, `\"failed\"` or `\"done\"`."));
}

// The two filters do not combine. With both a file_path and a shot_id, the shot is looked up by id
// and the file is not considered. include_generations governs two fields of Shot, generations and
// pending_job, so a caller waiting for an image has to set it on each poll.
constexpr auto schema_notes(std::type_identity<ListShotsParams>) {
    return mcp::notes(
        "",
        mcp::note("file_path",
                  "Only the shots anchored to this file. Ignored when `shot_id` is given."),
        mcp::note("shot_id", "One shot by id."),
        mcp::note("include_generations",
                  "Fold each shot's generated images (and any in-flight generation run)\ninto the "
                  "result. The poll target for generate_shot_image."));
}

// The item_id shown here and the asset_id that upsert_shot takes are different ids, and the note
// keeps a caller from sending one for the other. The placement values are the same five that
// subject_placement uses in UpsertShotParams.
constexpr auto schema_notes(std::type_identity<ShotItem>) {
    return mcp::notes(
        "One asset bound into a shot beyond its subject and location.",
        mcp::note(
            "item_id",
            "Studio's own row id. Items are addressed by `asset_id` in upsert_shot —\nthis is "
            "here so a result can be matched against what was sent."),
        mcp::note("role", "`\"item\"` (a prop) or `\"subject\"` (an extra character)."),
        mcp::note("placement",
                  "Where this one stands in frame: `\"none\"`, `\"left\"`, `\"right\"`,\n"
                  "`\"centre\"`, `\"together\"`."),
        mcp::note("pose", "What this one is doing. Empty when unset."));
}

// An unset value looks different from field to field: an empty style_id means no style, an empty
// anchor_position reads as start, and framing, camera_height and subject_scale have the word none.
// The status follows the text of the file: a shot from paragraph p3 to p5 is anchored while both
// exist and orphaned once either is deleted. Since generations are listed newest first, the first
// entry is the latest image, which need not be the one in chosen_generation_id.
constexpr auto schema_notes(std::type_identity<Shot>) {
    return mcp::notes(
        "", mcp::note("file_path", "Project-relative path of the file this shot is anchored to."),
        mcp::note("start_paragraph_id", "First paragraph of the range this shot illustrates."),
        mcp::note("end_paragraph_id",
                  "Last paragraph of that range (the same id as `start_paragraph_id` for a\n"
                  "one-paragraph shot)."),
        mcp::note(
            "anchor_position",
            "Which half of that range this shot's image plays over: `\"start\"` or\n`\"end\"`. "
            "Empty on shots from an older desktop, which read as `\"start\"`."),
        mcp::note("beat_description", "What happens in this shot, in the user's words."),
        mcp::note("prompt_text", "Extra prompt text appended when the image is generated."),
        mcp::note("style_id", "Visual style id from Studio's style catalog. Empty means no style."),
        mcp::note(
            "framing",
            "`\"none\"`, `\"wide\"`, `\"medium\"`, `\"close\"`, `\"pov\"`, `\"over_shoulder\"`."),
        mcp::note("camera_height", "`\"none\"`, `\"ground\"`, `\"chest\"`, `\"eye\"`, `\"high\"`."),
        mcp::note(
            "subject_scale",
            "`\"none\"`, `\"speck\"`, `\"distant\"`, `\"medium\"`, `\"full\"`, `\"dominant\"`."),
        mcp::note("subject_asset_version_id",
                  "The character this shot is of, as an asset VERSION id."),
        mcp::note(
            "subject_reference_image_id",
            "Which reference image of that character the shot is pinned to. Set by\nthe user in "
            "Tolvane Studio; clear it with `clear.subject_image`."),
        mcp::note("location_asset_version_id",
                  "The place this shot happens in, as an asset VERSION id."),
        mcp::note("chosen_generation_id",
                  "The generated image the user picked as this shot's final one."),
        mcp::note(
            "status",
            "`\"anchored\"` while both paragraphs still exist in the file,\n`\"orphaned\"` once "
            "the text they named has been deleted."),
        mcp::note("items", "Assets bound into this shot beyond its subject and location."),
        mcp::note("generations",
                  "Present only when `include_generations` was asked for. Newest first."),
        mcp::note("pending_job",
                  "Present only with `include_generations`: the desktop's memory of this\nshot's "
                  "generation run, including a failure that never made an entry."));
}

// The wider flags take the narrower ones' targets with them. For a shot with a character, a pinned
// image and a pose, subject removes all three, while subject_image removes the pin and keeps the
// character and pose. The location flags work the same way, without a placement or pose to drop.
// An object with no flag set removes nothing.
constexpr auto schema_notes(std::type_identity<ClearShotBindings>) {
    return mcp::notes(
        "Which of a shot's bindings to remove. Each flag is independent, and every\none defaults "
        "to false (nothing is ever cleared unless you ask).",
        mcp::note("subject",
                  "Un-bind the character — which also drops its pinned reference image and\nits "
                  "placement and pose, since all three describe that character."),
        mcp::note("subject_image",
                  "Un-pin the character's reference image, keeping the character bound."),
        mcp::note("location", "Un-bind the location, which also drops its pinned reference image."),
        mcp::note("location_image",
                  "Un-pin the location's reference image, keeping the location bound."));
}

// Both defaults apply when only asset_id is sent: the asset is bound as a prop, in the version the
// user is working on at that time. A caller that needs one fixed version has to name it.
constexpr auto schema_notes(std::type_identity<UpsertShotItem>) {
    return mcp::notes(
        "One asset to bind into the shot.", mcp::note("asset_id", "From list_assets."),
        mcp::note("asset_version_id",
                  "A specific version of that asset. Defaults to the version the user is\n"
                  "currently working on."),
        mcp::note("role",
                  "`\"item\"` (the default) for a prop, or `\"subject\"` for an extra\n"
                  "character in the shot."));
}

// The notes keep several ways of clearing apart. Free text and style_id are cleared with an empty
// string, fixed-value fields such as framing with the word none, and the subject and location only
// through clear, because no version id means "nothing". The items list is the full set: if a shot
// holds a and b, sending only b drops a, and an empty list drops both. A chosen generation can be
// replaced but not cleared here.
constexpr auto schema_notes(std::type_identity<UpsertShotParams>) {
    // Leaving out shot_id turns the call into a creation, which is what makes file_path and
    // start_paragraph_id required. For an existing shot both paragraph ids go together, while
    // anchor_position may be sent alone.
    return mcp::notes(
        "", mcp::note("shot_id", "The shot to change. Omit to create a new one."),
        mcp::note(
            "file_path",
            "Required when creating: the markdown file the shot illustrates. A shot\ncan't be "
            "moved to another file later."),
        mcp::note(
            "start_paragraph_id",
            "First paragraph of the range this shot covers — a paragraph id from\nread_file or "
            "write_file. Required when creating; pass it together with\n`end_paragraph_id` to "
            "re-anchor an existing shot."),
        mcp::note("end_paragraph_id",
                  "Last paragraph of that range. Pass the same id as `start_paragraph_id`\nfor a "
                  "single-paragraph shot."),
        mcp::note(
            "anchor_position",
            "Which half of the range this shot's image plays over: `\"start\"` (the\ndefault) or "
            "`\"end\"`. Can be sent on its own, without re-anchoring."),
        mcp::note("title", "Short name for the shot. `\"\"` clears it."),
        mcp::note("beat_description", "What happens in this shot. `\"\"` clears it."),
        mcp::note("prompt_text",
                  "Extra prompt text used when the image is generated. `\"\"` clears it."),
        mcp::note("style_id", "A style id from Studio's style catalog. `\"\"` clears it."),
        mcp::note("framing",
                  "`\"wide\"`, `\"medium\"`, `\"close\"`, `\"pov\"`, `\"over_shoulder\"` — "
                  "or\n`\"none\"` "
                  "to clear it."),
        mcp::note("camera_height",
                  "`\"ground\"`, `\"chest\"`, `\"eye\"`, `\"high\"` — or `\"none\"` to clear it."),
        mcp::note(
            "subject_placement",
            "Where the character stands: `\"left\"`, `\"right\"`, `\"centre\"`,\n`\"together\"` — "
            "or `\"none\"` to clear it."),
        mcp::note(
            "subject_pose",
            "What the character is doing, in free text (\"kneeling in prayer\"). An\naction, not a "
            "mood. `\"\"` clears it."),
        mcp::note(
            "subject_scale",
            "How much of the frame the character fills: `\"speck\"`, `\"distant\"`,\n`\"medium\"`, "
            "`\"full\"`, `\"dominant\"` — or `\"none\"` to clear it."),
        mcp::note("style_asset_version_id",
                  "Bind a style asset, by asset VERSION id from list_assets."),
        mcp::note(
            "subject_asset_version_id",
            "Bind the character this shot is of, by asset VERSION id. Use `clear` to\nun-bind — "
            "there is no value here that removes one."),
        mcp::note(
            "location_asset_version_id",
            "Bind the place this shot happens in, by asset VERSION id. Use `clear` to\nun-bind."),
        mcp::note("subject_reference_image_id",
                  "Pin one of the SUBJECT version's reference images, by id from\nlist_assets with "
                  "`include_reference_images`. Needs the subject bound\n(in this call or already). "
                  "Un-pin via `clear.subject_image`."),
        mcp::note("location_reference_image_id",
                  "Same, for the location slot. Un-pin via `clear.location_image`."),
        mcp::note(
            "chosen_generation_id",
            "Mark one of THIS shot's generated images as its chosen one, by id from\nlist_shots "
            "with `include_generations`. Replaceable but not clearable —\ndeleting the generation "
            "un-chooses it."),
        mcp::note(
            "clear",
            "Remove bindings. This is the ONLY way to un-bind — omitting a binding\nabove leaves "
            "it exactly as it was."),
        mcp::note(
            "items",
            "The shot's item bindings, in full. Omit to leave them alone; pass `[]`\nto remove "
            "them all."));
}

// The presence of generation_id changes what is deleted: with it one image goes and the shot
// stays, without it the shot itself goes. Deleting the image a shot had chosen also ends that
// choice.
constexpr auto schema_notes(std::type_identity<DeleteShotParams>) {
    return mcp::notes(
        "", mcp::note("generation_id",
                      "Delete one generated image of the shot instead of the shot itself."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::ClearShotBindings;
using wire::DeleteShotParams;
using wire::ListShotsParams;
using wire::PendingJob;
using wire::Shot;
using wire::ShotGeneration;
using wire::ShotItem;
using wire::ShotsResult;
using wire::UpsertShotItem;
using wire::UpsertShotParams;
}  // namespace tolvane::mcp::records
