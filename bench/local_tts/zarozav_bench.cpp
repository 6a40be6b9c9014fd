// The zarozav engine's real-time factor on a text of 1,000 words: the whole
// road a narration takes (synthesize_long_text: chunking, preprocessing,
// word tokens, lexicon and espeak-ng phonemes, ids, style rows, one model run
// per chunk; then encode_wav_pcm16 of the joined samples), timed beside the
// model runs alone on the same chunks' inputs, prepared once. The difference
// is the work around the engine; the aim is under 10 % of the road.
//
// The model is the generated stand-in with WORK: it returns WORK samples per
// id (about what a real model returns for a phoneme at 24000 Hz) and costs an
// [N, WORK] x [WORK, WORK] product per chunk. The lexicon and vocabulary are
// the shipped ones; espeak-ng's data is Debian's.
//
//   bench_zarozav [--benchmark_repetitions=N]
//
// Counters: rtf (road time / audio time), road_ms, model_ms, around_pct
// (100 × (road − model) / road), and the parts of the work around measured
// on their own: text_ms (chunks to ids and styles) and wav_ms (the WAV bytes).

#include <benchmark/benchmark.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "local_tts/chunk_text.hpp"
#include "local_tts/lexicon.hpp"
#include "local_tts/long_text.hpp"
#include "local_tts/phonemes.hpp"
#include "local_tts/preprocess.hpp"
#include "local_tts/samples.hpp"
#include "local_tts/vocab.hpp"
#include "local_tts/voice_table.hpp"
#include "local_tts/word_tokens.hpp"
#include "local_tts/zarozav_engine.hpp"
#include "local_tts/zarozav_session.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"
#include "wav/wav_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tolvane;
using namespace tolvane::local_tts;
using Clock = std::chrono::steady_clock;

constexpr int WORK = 1024;
constexpr std::size_t WORDS = 1000;
constexpr std::string_view VOICE = "af_heart";

// Ten sentences of narration, 100 words, with the marks, numbers and
// abbreviations the preprocessing rewrites.
constexpr std::string_view PASSAGE =
    "The harbour lights came on one by one as **Dr. Marlow** walked down to the quay. "
    "She had counted 42 boats that morning, and now only 7 remained at anchor. "
    "\u201cWhere did they go?\u201d she asked the old keeper, who shrugged. "
    "He pointed north, past the breakwater, toward the grey line of the horizon. "
    "The wind had turned in the night; the fishermen knew what that meant. "
    "Mrs. Hale from the bakery said the storm would arrive by 9 o'clock. "
    "Nobody believed her [3], yet everyone tied their ropes a little tighter. "
    "Marlow opened her notebook and wrote the date: 1987, the year of the flood. "
    "Then she closed it, listened to the gulls, and waited for the first rain. "
    "It came softly at first, then all at once, loud as a crowd.";

std::string long_text() {
    std::string text;
    for (std::size_t words = 0; words < WORDS; words += 100) text.append(PASSAGE).append(" ");
    return text;
}

struct ModelInput {
    std::vector<std::int64_t> ids;
    StyleVector style;
};

struct Setup {
    testing::TempDir dir;
    fs::path resources = dir / "resources";
    fs::path model_dir = dir / "zarozav";
    std::string text = long_text();
    std::optional<ZarozavEngine> engine;
    std::optional<ZarozavSession> session;
    std::optional<Lexicon> lexicon;
    std::optional<Vocab> vocab;
    VoiceTable voices;
    std::vector<ModelInput> inputs;
    double audio_seconds = 0.0;

    Setup() {
        testing::use_test_onnx_runtime();
        fs::create_directories(resources);
        for (const auto name : {LEXICON_FILE_NAME, VOCAB_FILE_NAME}) {
            fs::create_symlink(fs::path(TOLVANE_LOCAL_TTS_RESOURCES) / name, resources / name);
        }
        fs::create_directory_symlink(TOLVANE_BENCH_ESPEAK_DATA, resources / "espeak-ng-data");
        fs::create_directories(model_dir / ZAROZAV_VOICES_DIR);
        testing::run_generator("make_tiny_zarozav.py",
                               {(model_dir / std::string(ZAROZAV_MODEL_FILE)).string(), "--work",
                                std::to_string(WORK)});
        // A voice of constant rows; its values do not change the cost.
        const std::vector<float> rows(STYLE_ROWS * STYLE_LENGTH, 0.125F);
        testing::write_file(model_dir / ZAROZAV_VOICES_DIR / (std::string(VOICE) + ".bin"),
                            std::string_view(reinterpret_cast<const char*>(rows.data()),
                                             rows.size() * sizeof(float)));

        std::ostringstream lines;
        engine = unwrap(ZarozavEngine::load(resources, model_dir, lines));
        session = unwrap(ZarozavSession::load(model_dir / std::string(ZAROZAV_MODEL_FILE),
                                              intra_op_threads(available_cpus())));
        lexicon = unwrap(load_lexicon(resources / LEXICON_FILE_NAME, lines));
        vocab = unwrap(load_vocab(resources / VOCAB_FILE_NAME, lines));
        voices = unwrap(VoiceTable::load(model_dir / ZAROZAV_VOICES_DIR, lines));
        inputs = model_inputs();
        const TtsSamples samples =
            unwrap(synthesize_long_text(*engine, text, VOICE, 0.0F, 1.0F, std::nullopt));
        audio_seconds = static_cast<double>(samples.size()) / WAV_SAMPLE_RATE;
    }

    // The engine's own steps before the model, through the public functions.
    std::vector<ModelInput> model_inputs() const {
        std::vector<ModelInput> prepared;
        for (const std::string& chunk : chunk_text(text, LONG_TEXT_CHUNK_BYTES)) {
            const auto tokens = tokenize_for_phonemes(preprocess_text(chunk));
            auto ids = phonemes_to_ids(*vocab, text_to_phonemes(*lexicon, tokens));
            auto style = unwrap(voices.mixed_style(VOICE, ids.size() - 2, std::nullopt, 0.0F));
            prepared.push_back({std::move(ids), std::move(style)});
        }
        return prepared;
    }

    template <class T>
    static T unwrap(TextResult<T> result) {
        if (!result) throw std::runtime_error(result.error());
        return std::move(*result);
    }
};

Setup& setup() {
    static Setup shared;
    return shared;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ZarozavLongText(benchmark::State& state) {
    Setup& run = setup();
    double road = 0.0;
    double model = 0.0;
    double text = 0.0;
    double wav = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        const auto samples =
            synthesize_long_text(*run.engine, run.text, VOICE, 0.0F, 1.0F, std::nullopt);
        if (!samples) throw std::runtime_error(samples.error());
        const std::string bytes = wav::encode_wav_pcm16(*samples, WAV_SAMPLE_RATE);
        benchmark::DoNotOptimize(bytes.data());
        const double road_seconds = seconds_since(start);
        state.SetIterationTime(road_seconds);
        road += road_seconds;

        start = Clock::now();
        for (ModelInput& input : run.inputs) {
            benchmark::DoNotOptimize(run.session->run(input.ids, input.style, 1.0F));
        }
        model += seconds_since(start);

        start = Clock::now();
        benchmark::DoNotOptimize(run.model_inputs());
        text += seconds_since(start);

        start = Clock::now();
        benchmark::DoNotOptimize(wav::encode_wav_pcm16(*samples, WAV_SAMPLE_RATE));
        wav += seconds_since(start);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["rtf"] = road / iterations / run.audio_seconds;
    state.counters["road_ms"] = 1000.0 * road / iterations;
    state.counters["model_ms"] = 1000.0 * model / iterations;
    state.counters["around_pct"] = 100.0 * (road - model) / road;
    state.counters["text_ms"] = 1000.0 * text / iterations;
    state.counters["wav_ms"] = 1000.0 * wav / iterations;
    state.counters["chunks"] = static_cast<double>(run.inputs.size());
    state.counters["audio_s"] = run.audio_seconds;
}
BENCHMARK(BM_ZarozavLongText)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
