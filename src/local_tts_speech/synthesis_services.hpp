#pragma once
// What the generate and preview commands voice with: the blocking pool, the
// engine's long-text synthesis, the clock that times and dates their files,
// and the stream of their progress lines (standard output in the
// application).

#include <iosfwd>

#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "local_tts_speech/voiced_wav.hpp"

namespace tolvane::local_tts::speech {

struct SynthesisServices {
    Executor& blocking;
    LongTextSynthesis synthesize;
    const Clock& clock;
    std::ostream& out;
};

}  // namespace tolvane::local_tts::speech
