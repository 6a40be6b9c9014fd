#pragma once
// The endings of a render run that the run words itself, for the user: what
// went wrong on the instance, or with the clip it returned, and what to do
// about it. A render's row keeps the
// sentence and the command that started the render fails with it; the page
// shows each as it is, by its list of these endings
// (frontend/src/features/shell/comfy_run_ends.json), which the render's
// suite holds against every ending here. Any other failure of a run carries
// the instance's or a transport's words, which the page does not show.
//
// Pure; any thread.

#include <array>
#include <string_view>

namespace tolvane::imagegen::comfy {

enum class RunEnding {
    Interrupted,
    PastTimeLimit,   // {} the limit in minutes
    StalledAndGone,  // {} the stall window in minutes
    VideoForAStill,
    TaggedOutputEmpty,  // {} the tagged node's id
    NoOutputFile,
    ClipWithoutVideo,  // the returned clip holds no video stream
    ClipOfOneStill,    // the returned clip holds one frame
};

inline constexpr std::array ALL_RUN_ENDINGS = {
    RunEnding::Interrupted,      RunEnding::PastTimeLimit,     RunEnding::StalledAndGone,
    RunEnding::VideoForAStill,   RunEnding::TaggedOutputEmpty, RunEnding::NoOutputFile,
    RunEnding::ClipWithoutVideo, RunEnding::ClipOfOneStill,
};

// The ending's sentence as a format string: "{}" where its figure or node id goes.
constexpr std::string_view run_ending_words(RunEnding ending) {
    switch (ending) {
        case RunEnding::Interrupted:
            return "The ComfyUI job was interrupted.";
        case RunEnding::PastTimeLimit:
            return "The ComfyUI job ran past the {}-minute limit and was abandoned.";
        case RunEnding::StalledAndGone:
            return "ComfyUI stopped reporting progress for {} minutes and the job is no longer in "
                   "its queue — check the instance.";
        case RunEnding::VideoForAStill:
            return "The workflow's output node produced a video file, not a still. Tag the "
                   "SaveImage node tol:output, or use this workflow for video.";
        case RunEnding::TaggedOutputEmpty:
            return "The tol:output node (id {}) produced no output file. Check that it is a "
                   "SaveImage (or SaveVideo) node wired to your graph's final image.";
        case RunEnding::NoOutputFile:
            return "ComfyUI finished but saved no output file. Make sure the workflow has a "
                   "SaveImage node — or a SaveVideo, for a clip (PreviewImage output is "
                   "temporary and cannot be downloaded).";
        case RunEnding::ClipWithoutVideo:
            return "The clip ComfyUI returned is not a video (no video stream). Check that the "
                   "workflow's output node saves a video, such as SaveVideo, then render again.";
        case RunEnding::ClipOfOneStill:
            return "The clip ComfyUI returned is not a video (a single still image). Check that "
                   "the workflow's output node saves a video, such as SaveVideo, then render "
                   "again.";
    }
    return {};
}

}  // namespace tolvane::imagegen::comfy
