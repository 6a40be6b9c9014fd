#pragma once
// The narration's managed state: what narration calls (injected by the
// set-up hook), the per-paragraph locks, and the start of the codec engine's
// prewarm that every listing of a document's paragraphs triggers.
//
// Threads: shared by the commands of any thread; the locks are its only
// changing part.

#include <functional>

#include "audio_narration/narration_services.hpp"
#include "audio_narration/paragraph_locks.hpp"

namespace tolvane::audio {

struct NarrationState {
    NarrationServices services;
    // Starts the prewarm detached and returns at once.
    std::function<void()> start_codec_prewarm;
    ParagraphLocks locks;
};

}  // namespace tolvane::audio
