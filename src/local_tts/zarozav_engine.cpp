/*
 * Loads the zarozav engine's parts and turns one text into samples with them. Loading starts
 * espeak-ng first and stops there if it is unusable, then reads the lexicon and vocabulary, builds
 * the model session and reads the voices; the first failure is returned as text. Synthesis runs
 * one way: cleaned text, word tokens, phonemes, ids, then a style row picked by the phoneme count,
 * then the model run.
 */
#include "local_tts/zarozav_engine.hpp"

#include <cstdint>
#include <iostream>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "local_tts/espeak_fallback.hpp"
#include "local_tts/lexicon.hpp"
#include "local_tts/phonemes.hpp"
#include "local_tts/preprocess.hpp"
#include "local_tts/vocab.hpp"
#include "local_tts/word_tokens.hpp"
#include "local_tts/zarozav_session.hpp"

namespace tolvane::local_tts {

// Held behind a pointer so that the header needs none of the session, lexicon or vocabulary types.
// The load fills it in member order.
struct ZarozavEngine::Loaded {
    ZarozavSession session;
    Lexicon lexicon;
    Vocab vocab;
    VoiceTable voices;
};

ZarozavEngine::ZarozavEngine(std::unique_ptr<Loaded> loaded) : m_loaded(std::move(loaded)) {}
// Defaulted here because Loaded must be complete where its pointer is moved or destroyed. A
// moved-from engine holds null and may only be assigned to or destroyed.
ZarozavEngine::ZarozavEngine(ZarozavEngine&&) noexcept = default;
ZarozavEngine& ZarozavEngine::operator=(ZarozavEngine&&) noexcept = default;
ZarozavEngine::~ZarozavEngine() = default;

TextResult<ZarozavEngine> ZarozavEngine::load(const std::filesystem::path& resources_dir,
                                              const std::filesystem::path& model_dir) {
    return load(resources_dir, model_dir, std::cout);
}

TextResult<ZarozavEngine> ZarozavEngine::load(const std::filesystem::path& resources_dir,
                                              const std::filesystem::path& model_dir,
                                              std::ostream& out) {
    out << fmt::format("[local_tts] load: resource_dir={}, data_dir={}\n", resources_dir.string(),
                       model_dir.string());
    if (auto started = start_espeak_once(resources_dir / ESPEAK_DATA_DIR_NAME, out); !started) {
        return std::unexpected("eSpeak-ng init failed: " + started.error());
    }
    // Readiness is asked separately, so a load that follows a failed start ends with a text of its
    // own before anything is read.
    if (!espeak_ready()) {
        return std::unexpected(std::string("eSpeak-ng was not initialized (previous init failed)"));
    }

    const std::filesystem::path lexicon_path = resources_dir / LEXICON_FILE_NAME;
    out << fmt::format("[local_tts] loading lexicon from {}\n", lexicon_path.string());
    Lexicon lexicon = TRY(load_lexicon(lexicon_path, out));
    Vocab vocab = TRY(load_vocab(resources_dir / VOCAB_FILE_NAME, out));

    const int threads = intra_op_threads(available_cpus());
    const std::filesystem::path model_path = model_dir / ZAROZAV_MODEL_FILE;
    ZarozavSession session = TRY(ZarozavSession::load(model_path, threads));
    out << fmt::format("[local_tts] loaded ONNX model ({} threads): {}\n", threads,
                       model_path.string());

    VoiceTable voices = TRY(VoiceTable::load(model_dir / ZAROZAV_VOICES_DIR, out));
    out << fmt::format("[local_tts] loaded {} voices\n", voices.size());
    out.flush();

    return ZarozavEngine(std::make_unique<Loaded>(
        Loaded{std::move(session), std::move(lexicon), std::move(vocab), std::move(voices)}));
}

TextResult<StyleVector> ZarozavEngine::voice_style(std::string_view voice,
                                                   std::size_t phoneme_count) const {
    return m_loaded->voices.style(voice, phoneme_count);
}

TextResult<TtsSamples> ZarozavEngine::synthesize(std::string_view text, std::string_view voice,
                                                 float mix_ratio, float speed,
                                                 std::optional<std::string_view> mix_voice) const {
    const std::vector<std::string> tokens = tokenize_for_phonemes(preprocess_text(text));
    const std::string phonemes = text_to_phonemes(m_loaded->lexicon, tokens);
    // The ids must hold both pads even for an empty text, since the unsigned subtraction below
    // would wrap with fewer than two. With 12 phoneme ids between the pads there are 14 ids, and
    // the style row is the one for 12.
    std::vector<std::int64_t> ids = phonemes_to_ids(m_loaded->vocab, phonemes);
    // The two pads frame the phoneme ids; the style row follows the phonemes alone.
    const std::size_t phoneme_count = ids.size() - 2;
    StyleVector style =
        TRY(m_loaded->voices.mixed_style(voice, phoneme_count, mix_voice, mix_ratio));
    // The tensors read ids and style in place, so both stay local variables until the run returns.
    return m_loaded->session.run(ids, style, speed);
}

}  // namespace tolvane::local_tts
