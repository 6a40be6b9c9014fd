/*
 * Accepts a status only when its variant holds Ready; every other alternative gets the same
 * refusal text.
 */
#include "local_tts_speech/readiness.hpp"

#include <variant>

namespace tolvane::local_tts::speech {

TextResult<void> require_ready(const TtsStatus& status) {
    if (!std::holds_alternative<status::Ready>(status))
        return std::unexpected<std::string>("Local TTS engine not ready");
    return {};
}

}  // namespace tolvane::local_tts::speech
