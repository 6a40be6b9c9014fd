#pragma once
// The zarozav engine: one ONNX model that turns phoneme ids, a 256-float voice
// style and a speed factor into mono float samples at 24000 Hz, with the
// lexicon, the vocabulary and the voice table it reads its inputs from.
//
// Errors: text. load answers "eSpeak-ng init failed: {}" or "eSpeak-ng was not
// initialized (previous init failed)" when espeak-ng could not be started in
// this process, the file system's or the parser's message for the lexicon,
// the vocabulary and the voice files, and `inference_error` for the model;
// synthesize answers "voice not found: {}" (the voice or the mix voice) and
// `inference_error` for a tensor or a run that fails. A failed synthesis
// leaves the engine as it was.
// Threads: load blocks (files, espeak-ng, the session) and runs on the
// blocking pool. synthesize blocks for one model run; callers hold the
// engine lock of the state around it, so that espeak-ng, which is not
// re-entrant, is entered from one thread at a time.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"
#include "local_tts/samples.hpp"
#include "local_tts/voice_table.hpp"

namespace tolvane::local_tts {

// The model file inside the model folder, and the folder of its voice files.
inline constexpr std::string_view ZAROZAV_MODEL_FILE = "zarozav-v1.0-q8.onnx";
inline constexpr std::string_view ZAROZAV_VOICES_DIR = "voices";

class ZarozavEngine {
public:
    // Builds the engine from the resources folder (tolvane_lexicon.json,
    // tolvane_vocab.json, espeak-ng-data) and the model folder (the model
    // file and its voices folder). Starts espeak-ng on the first call of the
    // process; a start that failed is not tried again.
    static TextResult<ZarozavEngine> load(const std::filesystem::path& resources_dir,
                                          const std::filesystem::path& model_dir);
    // The same, with the progress lines on `out` in place of standard output.
    static TextResult<ZarozavEngine> load(const std::filesystem::path& resources_dir,
                                          const std::filesystem::path& model_dir,
                                          std::ostream& out);

    ZarozavEngine(ZarozavEngine&&) noexcept;
    ZarozavEngine& operator=(ZarozavEngine&&) noexcept;
    ~ZarozavEngine();

    // The style row of `voice` for a sequence of `phoneme_count` ids.
    TextResult<StyleVector> voice_style(std::string_view voice, std::size_t phoneme_count) const;

    // Voices one short text (a few hundred bytes at most; longer texts go
    // through synthesize_long_text). With a mix voice and a ratio above 0 the
    // two styles are blended; the ratio is not clamped.
    TextResult<TtsSamples> synthesize(std::string_view text, std::string_view voice,
                                      float mix_ratio, float speed,
                                      std::optional<std::string_view> mix_voice) const;

private:
    struct Loaded;
    explicit ZarozavEngine(std::unique_ptr<Loaded> loaded);

    std::unique_ptr<Loaded> m_loaded;
};

}  // namespace tolvane::local_tts
