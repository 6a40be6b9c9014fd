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
    const std::vector<std::string> chunks = chunk_text(text, LONG_TEXT_CHUNK_BYTES);
    TtsSamples samples;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        TtsSamples part = TRY(engine.synthesize(chunks[i], voice, mix_ratio, speed, mix_voice));
        if (i > 0) {
            samples.insert(samples.end(), part.begin(), part.end());
            continue;
        }
        samples = std::move(part);
        // Minutes of speech are tens of megabytes. Room for twice what the
        // first chunk's pace foretells keeps the joined samples from being
        // copied again as they grow; room never written is never touched.
        if (chunks.size() > 1) {
            samples.reserve(samples.size() * 2 * (text.size() / chunks[0].size() + 1));
        }
    }
    return samples;
}

}  // namespace tolvane::local_tts
