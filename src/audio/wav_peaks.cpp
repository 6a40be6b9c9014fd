#include "audio/wav_peaks.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "infra/file_bytes.hpp"
#include "wav/riff_chunks.hpp"
#include "wav/riff_fields.hpp"
#include "wav/wav_format.hpp"

namespace tolvane::audio {
namespace {

using wav::riff_bytes;
using wav::RiffChunk;
using wav::RiffChunks;
using wav::WAV_FORMAT_BYTES;
using wav::WAV_FORMAT_EXTENSIBLE;
using wav::WAV_FORMAT_IEEE_FLOAT;
using wav::WAV_FORMAT_PCM;
using wav::WavFormat;

struct Chunks {
    std::optional<WavFormat> format;
    std::optional<std::string_view> data;
};

Chunks walk_chunks(std::string_view bytes) {
    Chunks found;
    for (const RiffChunk& chunk : RiffChunks(bytes)) {
        if (chunk.body + chunk.size > bytes.size()) {
            // A recorder stopped mid-write: its samples up to the cut still count.
            if (chunk.id == "data" && chunk.body < bytes.size()) {
                found.data = bytes.substr(chunk.body);
            }
            break;
        }
        if (chunk.id == "data") {
            found.data = bytes.substr(chunk.body, chunk.size);
        } else if (chunk.id == "fmt " && chunk.size >= WAV_FORMAT_BYTES) {
            found.format = wav::read_wav_format(
                riff_bytes(bytes).subspan(chunk.body).first<WAV_FORMAT_BYTES>());
        }
    }
    return found;
}

// Lane-wise minimum and maximum over fixed blocks, which the compiler turns
// into vector instructions; the lanes meet once at the end of the bucket.
constexpr std::size_t LANES = 16;

// The largest magnitude of the samples [begin, end), as 0..1.
float pcm16_peak(const char* data, std::size_t begin, std::size_t end) {
    std::int16_t lows[LANES] = {};
    std::int16_t highs[LANES] = {};
    std::size_t i = begin;
    for (; i + LANES <= end; i += LANES) {
        std::int16_t block[LANES];
        std::memcpy(block, data + 2 * i, sizeof block);
        for (std::size_t k = 0; k < LANES; ++k) {
            lows[k] = std::min(lows[k], block[k]);
            highs[k] = std::max(highs[k], block[k]);
        }
    }
    std::int16_t low = *std::min_element(lows, lows + LANES);
    std::int16_t high = *std::max_element(highs, highs + LANES);
    for (; i < end; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, data + 2 * i, 2);
        low = std::min(low, sample);
        high = std::max(high, sample);
    }
    // Exact: the largest |s| / 32768 is the largest |s| scaled once.
    return static_cast<float>(std::max(-static_cast<int>(low), static_cast<int>(high))) / 32768.0f;
}

float float_peak(const char* data, std::size_t begin, std::size_t end) {
    float peak = 0;
    for (std::size_t i = begin; i < end; ++i) {
        float sample;
        std::memcpy(&sample, data + 4 * i, 4);
        const float magnitude = std::fabs(sample);
        // A NaN compares false and never becomes the peak.
        peak = magnitude > peak ? magnitude : peak;
    }
    return std::min(peak, 1.0f);
}

}  // namespace

std::optional<AudioPeaks> summarize_wav(std::string_view bytes, std::uint32_t requested) {
    if (bytes.size() < 20 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    const Chunks chunks = walk_chunks(bytes);
    if (!chunks.format || !chunks.data) return std::nullopt;
    const WavFormat& format = *chunks.format;
    if (format.channels == 0 || format.sample_rate == 0) return std::nullopt;

    const bool is_float = format.bits == 32 && format.tag == WAV_FORMAT_IEEE_FLOAT;
    const bool is_pcm16 =
        format.bits == 16 && (format.tag == WAV_FORMAT_PCM || format.tag == WAV_FORMAT_EXTENSIBLE);
    if (!is_float && !is_pcm16) return std::nullopt;
    const std::size_t sample_bytes = is_float ? 4 : 2;
    const std::size_t frame_bytes = sample_bytes * format.channels;
    const std::size_t frames = chunks.data->size() / frame_bytes;
    if (frames == 0) return std::nullopt;

    const std::uint64_t buckets =
        std::min<std::uint64_t>({std::max<std::uint32_t>(requested, 1), MAX_PEAK_BUCKETS, frames});
    AudioPeaks summary{.peaks = std::vector<float>(buckets, 0.0f),
                       .duration_secs = static_cast<double>(frames) / format.sample_rate};
    // Frame i falls in bucket i * buckets / frames, so bucket b starts at the
    // first frame with b <= i * buckets / frames: ceil(b * frames / buckets).
    // Every sample of a frame, in all channels, counts for its bucket.
    const char* data = chunks.data->data();
    std::uint64_t begin = 0;
    for (std::uint64_t b = 0; b < buckets; ++b) {
        const std::uint64_t end = ((b + 1) * frames + buckets - 1) / buckets;
        const std::size_t first = begin * format.channels;
        const std::size_t last = end * format.channels;
        summary.peaks[b] = is_float ? float_peak(data, first, last) : pcm16_peak(data, first, last);
        begin = end;
    }
    return summary;
}

TextResult<AudioPeaks> read_audio_peaks(std::string_view file_path, std::uint32_t buckets) {
    const auto bytes = read_file_bytes(std::string(file_path));
    if (!bytes) return std::unexpected("Failed to read audio file: " + bytes.error().message());
    auto summary = summarize_wav(*bytes, buckets);
    if (!summary) return std::unexpected("Unsupported or malformed WAV: " + std::string(file_path));
    return std::move(*summary);
}

}  // namespace tolvane::audio
