/*
 * Pairs a request with a result for each of two renders, one for a shot and one for an asset
 * version. The requests leave optional members out when the caller didn't choose, so that the
 * renderer's own defaults apply. The results describe a render that has started, not a finished
 * picture: status says `generating`, and the id may still be unknown. For that reason the results
 * use a different JSON rule set from the requests, one under which an unknown id or prompt still
 * appears, as null.
 */
#pragma once
// Records of the two image generation tools.
//
// The bridge does not serve the image routes yet, so the records stay the
// sidecar's. They are not the storyboard module's GenerateShotImageInput and
// GenerateAssetReferenceInput: those are the interface's requests, camelCase
// with the sampler and LoRA settings and a quality enumeration, where an
// agent sends these few snake_case members and the style-bible switch.

#include <cstdint>
#include <optional>
#include <string>

#include "servers/tolvane-mcp/records/record_rules.hpp"

namespace tolvane::mcp::records {

struct GenerateShotImageParams {
    std::string project_id;
    std::string shot_id;
    std::string prompt;
    // From here on the members are optional, and no value means the caller made no choice. Zero is
    // not a substitute: seed 0 is a fixed seed, while no seed asks for a random one.
    std::optional<std::int64_t> seed;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    // A plain string, so this type accepts any text; the two expected words are given only in the
    // note.
    std::optional<std::string> quality;
    // Three states matter here. No value turns the reference on when a subject is bound, true asks
    // for it, and false forces pure text-to-image, so an absent flag must not be collapsed to
    // false.
    std::optional<bool> use_subject_reference;
    std::optional<bool> from_style_bible;
};
BOOST_DESCRIBE_STRUCT(GenerateShotImageParams, (),
                      (project_id, shot_id, prompt, seed, width, height, quality,
                       use_subject_reference, from_style_bible))
constexpr auto json_record(std::type_identity<GenerateShotImageParams>) {
    // Lists the six optional members, so a call with just project_id, shot_id and prompt is
    // complete. A new optional member needs its own entry here to be omitted in the same way.
    return json::record(TOOL_RECORD, absent_ok("seed"), absent_ok("width"), absent_ok("height"),
                        absent_ok("quality"), absent_ok("use_subject_reference"),
                        absent_ok("from_style_bible"));
}
constexpr auto schema_notes(std::type_identity<GenerateShotImageParams>) {
    return notes(
        "", note("shot_id", "The shot to render, from list_shots."),
        note("prompt",
             "The full prompt to render. The shot's own beat/prompt_text are NOT\nappended "
             "automatically — assemble what should be rendered and send it."),
        note("seed", "Lock the seed for a reproducible render. Omit for a random one."),
        note(
            "quality",
            "`\"draft\"` or `\"final\"`. Applies to the user's ComfyUI path only; omit\nto use the "
            "workflow's own baked-in settings."),
        note("use_subject_reference",
             "Defaults to on when a subject is bound; pass false to force pure\ntext-to-image."),
        note("from_style_bible",
             "Put the project's style bible in front of `prompt` — its medium,\npalette, light "
             "logic and line treatment, in that order — so you do not\nhave to restate the look on "
             "every shot. Needs a bible: without one this\nfails with `style_bible_missing` and "
             "nothing is rendered."));
}

// The two image ids and prompts are written as null while unknown.
struct GenerateShotImageResult {
    // Empty when the render had not registered in time. That is not a failure; the id turns up
    // later through list_shots.
    std::optional<std::string> generation_id;
    std::string shot_id;
    std::string status;
    std::optional<std::string> prompt;
};
BOOST_DESCRIBE_STRUCT(GenerateShotImageResult, (), (generation_id, shot_id, status, prompt))
constexpr auto json_record(std::type_identity<GenerateShotImageResult>) {
    // The empty options replace TOOL_RECORD, and neither optional member is marked absent_ok. This
    // keeps generation_id and prompt in the output as null, so a caller can tell "not known yet"
    // from a field that doesn't exist.
    return json::record({}, defaulted("status"));
}
constexpr auto schema_notes(std::type_identity<GenerateShotImageResult>) {
    return notes(
        "",
        note("generation_id",
             "Null when the entry hadn't registered within the grace window — your\nfirst poll of "
             "list_shots(include_generations) carries it."),
        note("status", "Always `\"generating\"`."),
        note("prompt",
             "The exact text that was sent to render — `prompt`, with the style bible\nin front of "
             "it when `from_style_bible` was on. Show it to the user\nrather than reconstructing "
             "what you think was sent."));
}

struct GenerateAssetReferenceParams {
    std::string project_id;
    std::string asset_version_id;
    // Without a value the version's own visual_reference_prompt is rendered. For a cover made from
    // the style bible, the override takes the place of the version's description instead of the
    // whole prompt.
    std::optional<std::string> prompt_override;
    std::optional<std::int64_t> seed;
    // Leaving both sizes out has a meaning of its own: a cover rendered from the style bible then
    // takes the bible's aspect. Filling in a default such as 1024 by 1024 before the call would
    // switch that off.
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<bool> from_style_bible;
};
BOOST_DESCRIBE_STRUCT(GenerateAssetReferenceParams, (),
                      (project_id, asset_version_id, prompt_override, seed, width, height,
                       from_style_bible))
constexpr auto json_record(std::type_identity<GenerateAssetReferenceParams>) {
    // The five optional members may be left out, so project_id and asset_version_id alone make a
    // valid request.
    return json::record(TOOL_RECORD, absent_ok("prompt_override"), absent_ok("seed"),
                        absent_ok("width"), absent_ok("height"), absent_ok("from_style_bible"));
}
constexpr auto schema_notes(std::type_identity<GenerateAssetReferenceParams>) {
    return notes(
        "",
        note("asset_version_id",
             "The asset version to make a reference image for, from list_assets."),
        note("prompt_override", "Omit to render the version's own visual_reference_prompt."),
        note("from_style_bible",
             "Render from the project's style bible instead of folding its language\nin yourself. "
             "For a COVER (`is_cover` on the asset) that assembles the\nbible's clauses, then what "
             "is on the cover — the version's\n`description`, or `prompt_override` when you give "
             "one — then the fixed\ncover clause, and, when you name no `width`/`height`, sizes it "
             "to the\nbible's own aspect instead of the default canvas. For any other asset\nit "
             "puts the bible's clauses in front of the prompt that would have\nrendered anyway; no "
             "cover clause and no size. Needs a bible: without\none this fails with "
             "`style_bible_missing` and nothing is rendered."));
}

struct GenerateAssetReferenceResult {
    // The counterpart of generation_id in the shot result, and likewise without a value while the
    // id is unknown.
    std::optional<std::string> reference_image_id;
    std::string asset_version_id;
    std::string status;
    std::optional<std::string> prompt;
};
BOOST_DESCRIBE_STRUCT(GenerateAssetReferenceResult, (),
                      (reference_image_id, asset_version_id, status, prompt))
constexpr auto json_record(std::type_identity<GenerateAssetReferenceResult>) {
    // Same choice as for the shot result: no absent_ok entries, so unknown values are written as
    // null instead of being dropped.
    return json::record({}, defaulted("status"));
}
constexpr auto schema_notes(std::type_identity<GenerateAssetReferenceResult>) {
    return notes(
        "", note("status", "Always `\"generating\"`."),
        note("prompt",
             "The exact text that was sent to render: `prompt_override` when you gave\none, else "
             "the version's own prompt — and the bible-assembled string when\n`from_style_bible` "
             "was on. Show it to the user rather than\nreconstructing what you think was sent."));
}

}  // namespace tolvane::mcp::records
