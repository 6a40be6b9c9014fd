// One figure count of a 1024 x 1024 PNG (three figures, mirror-symmetric so
// both passes agree) with two generated detectors (a 7 x 7
// convolution over the whole input each, so inference has real work): decode,
// both detectors on the plain and mirrored image, selection, suppression and
// clustering. Beside it, the same ONNX Runtime sessions run bare on the same
// four input tensors, prepared in advance. The difference is what the count
// adds around inference.
//
//   bench_figcount [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "figcount_detector/decode_rgb.hpp"
#include "figcount_detector/fig_count.hpp"
#include "figcount_detector/preprocess.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"

namespace {

using namespace tolvane::figcount;

const char* const DETECTOR =
    R"({"boxes":[[412,200,612,900],[415,210,610,905],[100,300,180,880],[844,300,924,880]],)"
    R"("scores":[0.95,0.6,0.8,0.7],"labels":[1,1,1,1],"work":8})";

struct Setup {
    tolvane::testing::TempDir dir;
    std::filesystem::path image = dir / "still.png";
    std::unique_ptr<tolvane::testing::TinyEnsemble> models;
    std::unique_ptr<FigCount> ensemble;

    Setup() {
        tolvane::testing::use_test_onnx_runtime();
        tolvane::testing::write_image(image, {"-size", "1024x1024", "plasma:", "-depth", "8"});
        models = std::make_unique<tolvane::testing::TinyEnsemble>(dir.path(), DETECTOR, DETECTOR);
        auto loaded = FigCount::load(dir.path(), models->table());
        if (!loaded) throw std::runtime_error(loaded.error().text());
        ensemble = std::make_unique<FigCount>(std::move(*loaded));
    }
};

Setup& setup() {
    static Setup shared;
    return shared;
}

void BM_Count(benchmark::State& state) {
    const FigCount& ensemble = *setup().ensemble;
    for (auto _ : state) {
        auto frame = decode_rgb(setup().image);
        auto result = ensemble.count(frame.value());
        if (!result || result->count != 3) state.SkipWithError("the count went wrong");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Count)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSessions(benchmark::State& state) {
    const FigCount& ensemble = *setup().ensemble;
    const tolvane::vips_image::RgbImage frame = decode_rgb(setup().image).value();
    std::array<std::vector<float>, 2> inputs{preprocess(frame, Orientation::Plain),
                                             preprocess(frame, Orientation::Mirrored)};
    const std::array<std::int64_t, 4> shape{1, 3, frame.height, frame.width};
    std::vector<tolvane::ort::Value> tensors;
    for (auto& input : inputs)
        tensors.push_back(tolvane::ort::Value::tensor_over(input, shape).value());
    for (auto _ : state) {
        for (const DetectorSession& entry : ensemble.sessions()) {
            for (const auto& tensor : tensors) {
                auto outputs = entry.session.run("images", tensor);
                if (!outputs) state.SkipWithError(outputs.error().message.c_str());
                benchmark::DoNotOptimize(outputs);
            }
        }
    }
}
BENCHMARK(BM_BareSessions)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two parts of the count's own cost, for reading the difference above.
void BM_Decode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(decode_rgb(setup().image));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreprocessFourPasses(benchmark::State& state) {
    const tolvane::vips_image::RgbImage frame = decode_rgb(setup().image).value();
    for (auto _ : state) {
        for (int pass = 0; pass < 4; ++pass) {
            benchmark::DoNotOptimize(
                preprocess(frame, pass % 2 == 0 ? Orientation::Plain : Orientation::Mirrored));
        }
    }
}
BENCHMARK(BM_PreprocessFourPasses)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
