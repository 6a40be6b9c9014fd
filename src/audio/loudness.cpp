/*
 * Finds the measured peak in ffmpeg's text output and turns it into the gain that normalises the
 * audio. An absent peak passes through both steps as nullopt, so a failed parse ends as no gain.
 */
#include "audio/loudness.hpp"

#include <charconv>

namespace tolvane::audio {
namespace {

constexpr std::string_view KEY = "max_volume:";
constexpr double TARGET_PEAK_DB = -1.0;
// At or below this, volumedetect has measured silence.
constexpr double SILENCE_DB = -91.0;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The whole word must be a number: " -7.5 dB" gives -7.5, while "-7.5dB" gives nullopt because
// parsing stops before its end.
std::optional<double> first_word_number(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && is_space(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !is_space(text[end])) ++end;
    const std::string_view word = text.substr(start, end - start);
    if (word.empty()) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || stop != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parse_max_volume(std::string_view stderr_text) {
    while (!stderr_text.empty()) {
        const std::size_t newline = stderr_text.find('\n');
        std::string_view line = stderr_text.substr(0, newline);
        // Without a newline the rest is consumed at once; npos + 1 would wrap to 0 and the loop
        // would never end.
        stderr_text.remove_prefix(newline == std::string_view::npos ? stderr_text.size()
                                                                    : newline + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (const std::size_t at = line.find(KEY); at != std::string_view::npos) {
            return first_word_number(line.substr(at + KEY.size()));
        }
    }
    return std::nullopt;
}

std::optional<double> normalization_gain(std::optional<double> max_volume_db) {
    if (!max_volume_db || *max_volume_db <= SILENCE_DB) return std::nullopt;
    // A peak of -7.5 gives a gain of 6.5, and a peak of 0 gives -1, an attenuation.
    return TARGET_PEAK_DB - *max_volume_db;
}

}  // namespace tolvane::audio
