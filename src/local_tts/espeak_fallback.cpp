#include "local_tts/espeak_fallback.hpp"

#include <espeak-ng/speak_lib.h>
#include <fmt/format.h>

#include <atomic>
#include <mutex>

#include "infra/dynamic_library.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::local_tts {
namespace {

std::atomic<bool> g_ready{false};

// The library is opened when the engine first starts it, not when the program
// starts: it and the sound libraries it pulls in are not needed before then.
struct EspeakFunctions {
    decltype(&::espeak_Initialize) initialize;
    decltype(&::espeak_SetVoiceByName) set_voice_by_name;
    decltype(&::espeak_TextToPhonemes) text_to_phonemes;
};

// Set once by init_espeak before the ready flag, read only after it.
EspeakFunctions g_espeak{};

Result<EspeakFunctions> bind_all(const infra::DynamicLibrary& library) {
    EspeakFunctions functions{};
    TRY(library.bind(functions.initialize, "espeak_Initialize"));
    TRY(library.bind(functions.set_voice_by_name, "espeak_SetVoiceByName"));
    TRY(library.bind(functions.text_to_phonemes, "espeak_TextToPhonemes"));
    return functions;
}

// Output mode "synchronous": the library hands samples back instead of
// playing them; we only ever ask it for phonemes.
constexpr espeak_AUDIO_OUTPUT OUTPUT_SYNCHRONOUS = AUDIO_OUTPUT_SYNCHRONOUS;
// Without this option the library ends the whole process when its data folder
// is unusable; with it, the failure surfaces below as the voice selection's
// error and the application keeps running.
constexpr int INIT_OPTIONS = espeakINITIALIZE_DONT_EXIT;
constexpr int TEXT_MODE_AUTO = espeakCHARS_AUTO;
// IPA symbols without a separator or tie characters between phonemes.
constexpr int PHONEME_MODE_IPA = espeakPHONEMES_IPA;

}  // namespace

TextResult<void> init_espeak(const std::filesystem::path& data_dir, std::ostream& out) {
    const std::string& path = data_dir.native();
    if (const auto nul = path.find('\0'); nul != std::string::npos) {
        return std::unexpected(fmt::format(
            "invalid espeak data path: nul byte found in provided data at position: {}", nul));
    }
    auto opened = infra::open_function_table<EspeakFunctions>(TOLVANE_ESPEAK_LIBRARY, bind_all);
    if (!opened) {
        return std::unexpected(fmt::format("libespeak-ng could not be opened: {}", opened.error()));
    }
    g_espeak = *opened;
    const int sample_rate = g_espeak.initialize(OUTPUT_SYNCHRONOUS, 0, path.c_str(), INIT_OPTIONS);
    if (sample_rate == -1) return std::unexpected(std::string("espeak_Initialize returned -1"));
    if (const espeak_ERROR code = g_espeak.set_voice_by_name("en"); code != EE_OK) {
        return std::unexpected(fmt::format(
            "espeak_SetVoiceByName('en') failed (code {}) — lang/ subdirectory may be missing "
            "from espeak-ng-data",
            static_cast<int>(code)));
    }
    g_ready.store(true, std::memory_order_release);
    out << "[local_tts] eSpeak-ng initialized (sample rate: " << sample_rate << ")\n";
    return {};
}

TextResult<void> start_espeak_once(const std::filesystem::path& data_dir, std::ostream& out) {
    static std::once_flag started;
    TextResult<void> result;
    std::call_once(started, [&] { result = init_espeak(data_dir, out); });
    return result;
}

bool espeak_ready() {
    return g_ready.load(std::memory_order_acquire);
}

std::optional<std::string> espeak_phonemes(std::string_view word) {
    if (!espeak_ready() || word.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string text(word);
    const void* cursor = text.c_str();
    const char* phonemes = g_espeak.text_to_phonemes(&cursor, TEXT_MODE_AUTO, PHONEME_MODE_IPA);
    if (phonemes == nullptr) return std::nullopt;
    const std::string decoded = utf8::to_lossy(phonemes);
    return std::string(trim_unicode_space(decoded));
}

}  // namespace tolvane::local_tts
