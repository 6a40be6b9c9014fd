#include "local_tts/long_text.hpp"

#include <string>
#include <utility>
#include <vector>

#include "local_tts/chunk_text.hpp"
#include "local_tts/zarozav_engine.hpp"

namespace tolvane::local_tts {

TextResult<TtsSamples> synthesize_long_text(const ZarozavEngine& engine, std::string_view text,
                                            std::string_view voice, float mix_ratio, float speed,
                                            std::optional<std::string_view> mix_voice) {
    // The parts are joined once at the end: minutes of speech are tens of
    // megabytes, which a growing buffer would copy again at every doubling.
    std::vector<TtsSamples> parts;
    std::size_t total = 0;
    for (const std::string& chunk : chunk_text(text, LONG_TEXT_CHUNK_BYTES)) {
        parts.push_back(TRY(engine.synthesize(chunk, voice, mix_ratio, speed, mix_voice)));
        total += parts.back().size();
    }
    if (parts.size() == 1) return std::move(parts.front());
    TtsSamples samples;
    samples.reserve(total);
    for (const TtsSamples& part : parts) samples.insert(samples.end(), part.begin(), part.end());
    return samples;
}

}  // namespace tolvane::local_tts
