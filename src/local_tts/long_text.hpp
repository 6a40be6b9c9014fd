#pragma once
// Text of any length voiced by the zarozav engine: cut into chunks of at most
// LONG_TEXT_CHUNK_BYTES at sentence boundaries, each synthesised in order,
// the samples joined end to end with nothing between them.
//
// Errors: the first chunk's error, with the samples of the chunks before it
// dropped. Threads: blocks for one model run per chunk; the caller holds the
// engine lock for the whole call.

#include <cstddef>
#include <optional>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"

namespace tolvane::local_tts {

class ZarozavEngine;

inline constexpr std::size_t LONG_TEXT_CHUNK_BYTES = 200;

TextResult<TtsSamples> synthesize_long_text(const ZarozavEngine& engine, std::string_view text,
                                            std::string_view voice, float mix_ratio, float speed,
                                            std::optional<std::string_view> mix_voice);

}  // namespace tolvane::local_tts
