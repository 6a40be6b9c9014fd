// A three-minute animatic: 40 shots, each a 640 x 360 still held over 4.5 s
// of narration (44.1 kHz mono 16-bit, as the narration store writes it), at
// 30 frames a second. "export_storyboard_video" is the whole export through
// the sidecar: the image lookup, the joins of each shot and of the
// soundtrack, the encoder probe and the streamed encode into the part file
// and its rename. "by_hand" runs the same ffmpeg commands (the probe and the
// final encode, with the export's own argument builder, list and soundtrack)
// as plain children of this process (bench/support/run_by_hand.hpp), so the
// difference between the two is what the export adds around ffmpeg.
// Whole runs by the clock; the fastest repetition is the one least disturbed.
// "CPU" is this process's own time (the pools' threads included), "child_cpu_s"
// what the ffmpeg children used in the run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export_audio/wav_concat.hpp"
#include "export_video/concat_list.hpp"
#include "export_video/encoder_pick.hpp"
#include "export_video/storyboard_video_export.hpp"
#include "export_video/video_encode.hpp"
#include "export_video/video_options.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "project/projects.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/bench_data_dir.hpp"
#include "support/children_cpu.hpp"
#include "support/run_by_hand.hpp"
#include "support/run_once.hpp"
#include "wav/wav_writer.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tolvane;
using namespace tolvane::export_;

constexpr int SHOTS = 40;
constexpr double SHOT_SECS = 4.5;
constexpr std::uint32_t RATE = 44'100;

std::vector<float> narration(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * RATE));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        samples[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 160 * t) *
                                        std::sin(M_PI * std::fmod(t, 0.25) / 0.25));
    }
    return samples;
}

void whole_runs(benchmark::internal::Benchmark* bench) {
    bench->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(1)
        ->Repetitions(bench::whole_runs_or_once(5))
        ->ComputeStatistics(
            "min", [](const std::vector<double>& runs) { return *std::ranges::min_element(runs); });
}

// The project, its stills and clips, and the by-hand run's inputs, made once.
struct Setup {
    Setup() {
        (void)bench::bench_data_dir();
        project_id = project::create_project("Animatic", "bench").value().id;
        auto db = storyboard::open_storyboard_db(project_id).value();
        const fs::path audio_dir = paths::project_audio_dir(project_id);
        fs::create_directories(audio_dir);
        fs::create_directories(dir);
        const std::string clip_bytes = wav::encode_wav_pcm16(narration(SHOT_SECS), RATE);
        std::vector<export_::audio::WavSegment> soundtrack;
        for (int i = 0; i < SHOTS; ++i) {
            const std::string n = std::to_string(i);
            const std::string shot_id = "shot-" + n;
            db.execute(
                  "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
                  "end_paragraph_id, created_at, updated_at) VALUES (?1, ?2, 'a.md', 'p', 'p', "
                  "'x', 'x')",
                  shot_id, project_id)
                .value();
            db.execute(
                  "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, "
                  "image_path, created_at) VALUES (?1, ?2, ?3, 'rendered', 'still.png', 'x')",
                  "gen-" + n, shot_id, project_id)
                .value();
            const fs::path still = storyboard::shot_images_dir(project_id) / shot_id / "still.png";
            fs::create_directories(still.parent_path());
            const std::string hue = std::to_string(i * 9 % 360);
            bench::run_by_hand({sidecar.program->string(), "-nostdin", "-v", "error", "-y", "-f",
                                "lavfi", "-i", "color=c=gray:s=640x360", "-vf", "hue=h=" + hue,
                                "-frames:v", "1", still.string()});
            std::ofstream(audio_dir / ("clip-" + n + ".wav"), std::ios::binary) << clip_bytes;
            input.shots.push_back(
                {.chosen_generation_id = "gen-" + n,
                 .clips = {{.audio_file_path = "clip-" + n + ".wav", .pause_after_secs = {}}}});
            stills.push_back({still, SHOT_SECS});
            soundtrack.push_back(
                export_::audio::WavFileSegment{audio_dir / ("clip-" + n + ".wav")});
        }
        input.project_id = project_id;
        input.output_path = (dir / "through-export.mp4").string();
        input.options = VideoExportOptions{.width = 640, .height = 360, .fps = 30};
        (void)export_::audio::concat_wav_segments(soundtrack, dir / "soundtrack.wav");
        std::ofstream(dir / "frames.txt") << video::build_concat_list(stills);
    }
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    Runtime runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    tolvane::audio::FfmpegSidecar sidecar =
        tolvane::audio::ffmpeg_sidecar(runtime.blocking_executor());
    fs::path dir = fs::temp_directory_path() / ("videobench-" + std::to_string(::getpid()));
    std::string project_id;
    ExportStoryboardVideoInput input;
    std::vector<video::StillSegment> stills;
};

Setup& setup() {
    static Setup made;
    return made;
}

void export_storyboard_video(benchmark::State& state) {
    Setup& made = setup();
    const double cpu_before = bench::children_cpu_seconds();
    for (auto _ : state) {
        auto done = video::export_storyboard_video(made.input, made.sidecar);
        if (!done) {
            state.SkipWithError(done.error().display().c_str());
        } else {
            state.counters["video_s"] = done->duration_secs;
        }
    }
    state.counters["child_cpu_s"] = bench::children_cpu_seconds() - cpu_before;
}
BENCHMARK(export_storyboard_video)->Apply(whole_runs);

void by_hand(benchmark::State& state) {
    Setup& made = setup();
    if (!made.sidecar.program) {
        state.SkipWithError("no sidecar beside this program");
        return;
    }
    const std::string program = made.sidecar.program->string();
    const video::ResolvedVideoOptions options = video::resolve_options(made.input.options);
    const std::string encoder = video::pick_video_encoder(made.sidecar, options);
    const video::EncodeFiles files{.concat_list = made.dir / "frames.txt",
                                   .soundtrack = made.dir / "soundtrack.wav",
                                   .part = made.dir / "by-hand.part.mp4"};
    std::vector<std::string> encode = video::encode_args(options, files, encoder);
    encode.insert(encode.begin(), program);
    const double cpu_before = bench::children_cpu_seconds();
    for (auto _ : state) {
        if (!bench::run_by_hand({program, "-hide_banner", "-encoders"}) ||
            !bench::run_by_hand(encode)) {
            state.SkipWithError("an ffmpeg run failed");
        }
        fs::rename(files.part, made.dir / "by-hand.mp4");
    }
    state.counters["child_cpu_s"] = bench::children_cpu_seconds() - cpu_before;
    state.counters["encoder_" + encoder] = 1;
}
BENCHMARK(by_hand)->Apply(whole_runs);

}  // namespace

BENCHMARK_MAIN();
