#pragma once
// The shot video run: one clip of a shot rendered on the user's ComfyUI.
// It plans (prepare_shot_video) and inserts the row as "generating", writes
// the prompt log, renders through GPU admission with the clip's keyframes
// and references, then stores "<id>.mp4", reads its streams (clip_streams)
// and its poster "<id>.poster.jpg" in the shot's folder, finishes the row
// "rendered" with the stored clip's own width, height, audio, frame count and
// length (fps stays the 24 asked for; the values asked for stay where ffmpeg
// cannot read the file) and answers it re-read.
// No connection is held while the clip renders.
//
// Errors: every refusal of prepare_shot_video, and the insert's, leave no
// row. After the insert every failure marks the row "error" with its text
// whenever the database can be opened again: a failed render (InternalError
// with the run's sentence), a file that holds no moving picture (InternalError
// "The clip ComfyUI returned is not a video ({no video stream | a single
// still image}). Check that the workflow's output node saves a video, such as
// SaveVideo, then render again.", the file removed), the shot's folder or the
// clip that cannot be written (IoError), the final update (DatabaseError). A
// poster that cannot be extracted only leaves poster_path null (a WARN). When
// the database cannot be reopened after the render the row stays "generating"
// until the start-up sweep.
//
// Threads: returns at once and answers when the clip's row is finished (see
// command/deferred.hpp): the planning, the row and the files are work of the
// blocking pool, the render runs on the waiting lane, and no thread waits for
// another meanwhile.

#include "command/deferred.hpp"
#include "imagegen/generation_services.hpp"
#include "infra/result.hpp"
#include "storyboard/generation_records.hpp"

namespace tolvane::imagegen {

using ShotVideoAnswer = command::Deferred<Result<storyboard::StoryboardShotVideoGeneration>>;

ShotVideoAnswer generate_shot_video(const storyboard::GenerateShotVideoInput& request,
                                    GenerationServices& services);

}  // namespace tolvane::imagegen
