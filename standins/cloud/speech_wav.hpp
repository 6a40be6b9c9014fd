#pragma once
// The audio the speech stand-in serves: a short sine tone as a 16-bit mono PCM
// WAV file, built in memory so that a test can compare the bytes it saved.
//
// Errors: none. Threads: any.

#include <cstdint>
#include <string>

namespace tolvane::standins::cloud {

struct SineTone {
    std::uint32_t sample_rate = 24'000;
    std::uint32_t frames = 6'000;  // a quarter of a second at the default rate
    double frequency = 440.0;
    double amplitude = 0.5;  // of full scale
};

// The whole file: the RIFF header, a 16-byte "fmt " chunk and the "data" chunk.
std::string sine_wav(const SineTone& tone = {});

}  // namespace tolvane::standins::cloud
