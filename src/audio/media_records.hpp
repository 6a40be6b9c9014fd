#pragma once
// What the interface learns about audio files without decoding them itself,
// with camelCase keys: a waveform summary, the saved reference recordings for
// voice cloning, and the checked properties of one.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::audio {

// A waveform summary of a WAV file.
struct AudioPeaks {
    // One absolute peak, 0.0 to 1.0, per bucket; never more buckets than frames.
    std::vector<float> peaks;
    double duration_secs = 0;
};
BOOST_DESCRIBE_STRUCT(AudioPeaks, (), (peaks, duration_secs))

constexpr auto json_record(std::type_identity<AudioPeaks>) {
    return json::record({.casing = json::Casing::Camel});
}

// A saved reference recording in the voices folder.
struct RefAudioInfo {
    // A bare file name, never a path.
    std::string filename;
    std::string display_name;
};
BOOST_DESCRIBE_STRUCT(RefAudioInfo, (), (filename, display_name))

constexpr auto json_record(std::type_identity<RefAudioInfo>) {
    return json::record({.casing = json::Casing::Camel});
}

// The properties of a reference recording that passed validation.
struct RefAudioValidation {
    double duration_secs = 0;
    std::uint64_t file_size_bytes = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits_per_sample = 0;
};
BOOST_DESCRIBE_STRUCT(RefAudioValidation, (),
                      (duration_secs, file_size_bytes, sample_rate, channels, bits_per_sample))

constexpr auto json_record(std::type_identity<RefAudioValidation>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::audio
