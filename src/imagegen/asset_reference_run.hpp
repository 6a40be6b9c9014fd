#pragma once
// The asset reference run: one new reference image for an asset version,
// rendered on the user's ComfyUI when it is enabled with an address, else on
// the cloud, and kept as a row of asset_reference_images with its PNG in the
// project's references folder.
//
// Before the row exists everything is settled on one connection: the version
// checked against the project, the prompt (the override, else the version's
// visual reference prompt, trimmed; or the compiled sheet when `promptkit` is
// true, which forces the final tier, drops the starred source and needs
// ComfyUI), the starred source of an image-to-image render, canvas, steps,
// guidance, label, workflow and seed. Any refusal up to here writes nothing.
// The row is then inserted 'generating', the render is logged once, and the
// picture is rendered; a compiled location plate on ComfyUI goes through the
// figure-count gate expecting nobody in it.
//
// Once the row exists, every failure (the render, the file write, the header
// read, the final update) marks it 'error' with its text where the database
// can be reached, so no row is left 'generating'. `on_row` is told the new
// row's id right after the insert. The recorded width and
// height are those of the written file. The first image of a version that
// renders while the version has none starred becomes starred (one of two
// first renders finishing together).
//
// Errors: the display texts of the refusals ("Invalid input: prompt is empty
// — set the visual reference prompt or pass prompt_override", the compiled
// sentence "Invalid input: Compiled shots render on your ComfyUI — switch the
// backend to ComfyUI, or turn this shot back to Freeform.", the workflow
// choice's sentence as InvalidInput, those of the version check, the compile,
// the starred source and the render parameters; no_route set on the compiled
// sentence and the workflow choice's); "Internal error: {text}" for
// a failed render; IoError or DatabaseError for the file and the row.
// Threads: an async task; it waits for the blocking pool (the render, the
// cloud request), so never a blocking-pool worker itself.

#include "imagegen/generation_services.hpp"
#include "imagegen/row_inserted.hpp"
#include "imagegen/run_failure.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::imagegen {

inline constexpr const char* ASSET_IMAGEGEN_TARGET = "storyboard_imagegen";

RunResult<storyboard::AssetReferenceImage> generate_asset_reference(
    const storyboard::GenerateAssetReferenceInput& input, GenerationServices& services,
    const RowInserted& on_row = {});

}  // namespace tolvane::imagegen
