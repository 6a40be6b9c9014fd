/*
 * Attaches schema text to the request and reply records of the shot image and asset reference
 * tools. Both replies come while the render is still going on: they carry the text that was sent,
 * and the picture itself is found by polling list_shots or list_assets.
 */
#pragma once
// The schema notes of the two image generation tools; the records are shared
// with the bridge (mcp_wire/records/image_records.hpp).

#include "mcp_wire/records/image_records.hpp"
#include "programs/tolvane-mcp/records/record_rules.hpp"

// Declared in the shared records' namespace, where the schema generator looks
// them up.
namespace tolvane::wire {

// Leaving use_subject_reference out is not the same as false: with a bound subject the reference
// is used when the field is omitted and ignored when it is false. With from_style_bible on, a
// medium "ink", a palette "warm reds" and the prompt "a tower" are sent in that order, so the
// prompt should not repeat the look.
constexpr auto schema_notes(std::type_identity<GenerateShotImageParams>) {
    return mcp::notes(
        "", mcp::note("shot_id", "The shot to render, from list_shots."),
        mcp::note("prompt",
                  "The full prompt to render. The shot's own beat/prompt_text are NOT\nappended "
                  "automatically — assemble what should be rendered and send it."),
        mcp::note("seed", "Lock the seed for a reproducible render. Omit for a random one."),
        mcp::note(
            "quality",
            "`\"draft\"` or `\"final\"`. Applies to the user's ComfyUI path only; omit\nto use the "
            "workflow's own baked-in settings."),
        mcp::note(
            "use_subject_reference",
            "Defaults to on when a subject is bound; pass false to force pure\ntext-to-image."),
        mcp::note(
            "from_style_bible",
            "Put the project's style bible in front of `prompt` — its medium,\npalette, light "
            "logic and line treatment, in that order — so you do not\nhave to restate the look on "
            "every shot. Needs a bible: without one this\nfails with `style_bible_missing` and "
            "nothing is rendered."));
}

// A null generation_id is no failure: the render was started and its id turns up in a later poll,
// so the call should not be repeated. As status is the same in every reply, it cannot show that a
// render has finished.
constexpr auto schema_notes(std::type_identity<GenerateShotImageResult>) {
    return mcp::notes(
        "",
        mcp::note(
            "generation_id",
            "Null when the entry hadn't registered within the grace window — your\nfirst poll of "
            "list_shots(include_generations) carries it."),
        mcp::note("status", "Always `\"generating\"`."),
        mcp::note(
            "prompt",
            "The exact text that was sent to render — `prompt`, with the style bible\nin front of "
            "it when `from_style_bible` was on. Show it to the user\nrather than reconstructing "
            "what you think was sent."));
}

// The flag does different work for covers and for other assets. Without prompt_override, a cover
// takes its subject from the version's description, while another asset keeps using
// visual_reference_prompt. A cover under a "poster" bible with no width or height is sized 2:3;
// another asset gets no size from the bible.
constexpr auto schema_notes(std::type_identity<GenerateAssetReferenceParams>) {
    return mcp::notes(
        "",
        mcp::note("asset_version_id",
                  "The asset version to make a reference image for, from list_assets."),
        mcp::note("prompt_override", "Omit to render the version's own visual_reference_prompt."),
        mcp::note(
            "from_style_bible",
            "Render from the project's style bible instead of folding its language\nin yourself. "
            "For a COVER (`is_cover` on the asset) that assembles the\nbible's clauses, then what "
            "is on the cover — the version's\n`description`, or `prompt_override` when you give "
            "one — then the fixed\ncover clause, and, when you name no `width`/`height`, sizes it "
            "to the\nbible's own aspect instead of the default canvas. For any other asset\nit "
            "puts the bible's clauses in front of the prompt that would have\nrendered anyway; no "
            "cover clause and no size. Needs a bible: without\none this fails with "
            "`style_bible_missing` and nothing is rendered."));
}

// With from_style_bible on, the returned prompt is longer than the prompt_override that was passed
// in, so comparing the two for equality says nothing about success.
constexpr auto schema_notes(std::type_identity<GenerateAssetReferenceResult>) {
    return mcp::notes(
        "", mcp::note("status", "Always `\"generating\"`."),
        mcp::note(
            "prompt",
            "The exact text that was sent to render: `prompt_override` when you gave\none, else "
            "the version's own prompt — and the bible-assembled string when\n`from_style_bible` "
            "was on. Show it to the user rather than\nreconstructing what you think was sent."));
}

}  // namespace tolvane::wire

namespace tolvane::mcp::records {

using wire::GenerateAssetReferenceParams;
using wire::GenerateAssetReferenceResult;
using wire::GenerateShotImageParams;
using wire::GenerateShotImageResult;
}  // namespace tolvane::mcp::records
