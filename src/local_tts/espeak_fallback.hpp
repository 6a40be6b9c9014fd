#pragma once
// The one wrapper of libespeak-ng: pronunciations of the words the lexicon
// does not know, as IPA text of British English ("en").
//
// espeak-ng keeps process-wide state, is started once per process and never
// shut down, and is not re-entrant: callers enter `espeak_phonemes` from one
// thread at a time (the engine lock serialises every synthesis).

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::local_tts {

inline constexpr std::string_view ESPEAK_DATA_DIR_NAME = "espeak-ng-data";

// Starts the library on `data_dir` (espeak-ng's own data, with its "lang"
// subfolder) and selects the voice "en"; blocking. Call it at most once per
// process (start_espeak_once does); the library is opened then. Errors:
// "invalid espeak data path: {}" for a path holding a NUL byte,
// "libespeak-ng could not be opened: {loader's words}",
// "espeak_Initialize returned -1", and
// "espeak_SetVoiceByName('en') failed (code {}) — lang/ subdirectory may be
// missing from espeak-ng-data". On success sets the ready flag and writes
// "[local_tts] eSpeak-ng initialized (sample rate: {})" to `out`.
TextResult<void> init_espeak(const std::filesystem::path& data_dir, std::ostream& out);

// Runs init_espeak the first time any thread calls it in this process; later
// calls, and calls racing the first, wait for it and do nothing. Only the
// call that ran the start gets its error back; the others read espeak_ready.
TextResult<void> start_espeak_once(const std::filesystem::path& data_dir, std::ostream& out);

// True once a start succeeded; a failed start leaves it false for good.
bool espeak_ready();

// The word's IPA text, trimmed, invalid UTF-8 replaced; nothing before a
// successful start, for a word holding a NUL character, or when the library
// gives no result. An empty text means the library could not voice it.
std::optional<std::string> espeak_phonemes(std::string_view word);

}  // namespace tolvane::local_tts
