// One hour of narration as the engines leave it after the 44.1 kHz pass: 360
// files of 10 s, mono 16-bit, in 12 documents of 30 paragraphs.
//
// "join" is concat_wav_segments of the 360 files; "cp" copies a file of the
// same bytes with cp(1), and "cp_fsync" adds the flush to disk that the join
// does before its rename. peak_rss_MiB is this process's peak resident size
// after the runs: flat, whatever the length of the narration.
//
// "export_m4b" is the whole audiobook export (rows read, join, chapter file,
// one AAC run); "m4b_by_hand" is what a script would run: ffmpeg's concat
// demuxer over the same files with the same chapter file and AAC settings,
// as one plain child of this process. Their difference is what the export
// adds around ffmpeg.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "audio/audio_db.hpp"
#include "audio/ffmpeg_run.hpp"
#include "export_audio/audiobook_export.hpp"
#include "export_audio/ffmetadata.hpp"
#include "export_audio/wav_concat.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "project/projects.hpp"
#include "support/run_by_hand.hpp"
#include "support/run_once.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tolvane;
using namespace tolvane::export_::audio;
using tolvane::bench::run_by_hand;

constexpr std::uint32_t RATE = 44'100;
constexpr int FILES = 360;
constexpr int PER_DOCUMENT = 30;
constexpr int FILE_SECONDS = 10;
constexpr double PI = 3.14159265358979323846;

// A quiet tone a file of its own, written a second at a time.
void write_narration_file(const fs::path& path, int index) {
    // One file holds 44,100 x 10 x 2 = 882,000 sample bytes. The header states this before a
    // sample is written, so the loop below must write exactly that many.
    const std::uint32_t data = RATE * FILE_SECONDS * 2;
    std::string out = "RIFF";
    // Appends the low `width` bytes of the value, lowest first, as WAV needs on a host of either
    // byte order: 44,100 (0xAC44) in four bytes goes out as 44 AC 00 00.
    const auto put = [&out](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
    };
    // The RIFF size leaves out its own eight leading bytes: 36 for the rest of the header plus the
    // samples, 882,036 here for a file of 882,044 bytes.
    put(data + 36, 4);
    out += "WAVEfmt ";
    // PCM, mono, the rate, its byte rate, 2-byte frames of 16 bits.
    for (const auto& [value, width] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {RATE, 4}, {RATE * 2, 4}, {2u, 2}, {16u, 2}}) {
        put(value, width);
    }
    out += "data";
    put(data, 4);
    std::ofstream file(path, std::ios::binary);
    file << out;
    // Pitches run from 110 to 159 Hz and start over after 50 files. Being whole numbers of hertz,
    // they complete whole cycles in each second.
    const double pitch = 110.0 + index % 50;
    // One second of samples, 88,200 bytes, is reused for the whole file. A larger buffer here
    // could raise the peak that the benchmarks report, since setup runs in the same process.
    std::string second(RATE * 2, '\0');
    for (int s = 0; s < FILE_SECONDS; ++s) {
        for (std::uint32_t i = 0; i < RATE; ++i) {
            const double t = s + static_cast<double>(i) / RATE;
            const auto sample = static_cast<std::int16_t>(3000 * std::sin(2 * PI * pitch * t));
            second[2 * i] = static_cast<char>(sample & 0xFF);
            second[2 * i + 1] = static_cast<char>((sample >> 8) & 0xFF);
        }
        file.write(second.data(), static_cast<std::streamsize>(second.size()));
    }
}

// The peak covers the whole life of the process and never falls, so setup and benchmarks run
// earlier count towards it. Children such as cp and ffmpeg do not. Linux gives the figure in KiB,
// hence the division.
double peak_rss_mib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Setup {
    Setup() {
        // `dir` was fixed by its member initializer before TMPDIR changes here, so it lies under
        // the original temporary directory, while later lookups of that variable, children's
        // included, land inside it.
        fs::create_directories(dir / "data");
        ::setenv("TOLVANE_DATA_DIR", (dir / "data").c_str(), 1);
        ::setenv("TMPDIR", dir.c_str(), 1);
        project_id = project::create_project("Bench", "user-1").value().id;
        fs::create_directories(paths::project_audio_dir(project_id));
        auto db = tolvane::audio::open_audio_db(project_id).value();
        // The stream is closed when the constructor ends, so the list is fully written before a
        // benchmark hands it to ffmpeg.
        std::ofstream list(dir / "list.txt");
        std::vector<ChapterMark> chapters;
        for (int i = 0; i < FILES; ++i) {
            // The segment vector, the ffmpeg list and the row's sort_order all follow `i`, which
            // gives the join, the run by hand and the export the same sequence of files.
            const std::string name = fmt::format("n{:03}.wav", i);
            const fs::path path = paths::project_audio_dir(project_id) / name;
            write_narration_file(path, i);
            segments.emplace_back(WavFileSegment{path});
            list << "file '" << path.string() << "'\n";
            const std::string document = fmt::format("chapter-{:02}.md", i / PER_DOCUMENT);
            // Each 30th file opens a document and its chapter: file 30 starts chapter-01 at 300 s,
            // file 330 the last one, chapter-11, at 3,300 s.
            if (i % PER_DOCUMENT == 0) {
                documents.push_back(document);
                chapters.push_back({.title = fmt::format("chapter-{:02}", i / PER_DOCUMENT),
                                    .start = static_cast<double>(i * FILE_SECONDS)});
            }
            // The paragraph id doubles as the row id, and the audio path is stored as the bare
            // file name, without the project's audio directory.
            db.execute(
                  "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, "
                  "text_hash, status, audio_file_path, duration_secs, sort_order, "
                  "created_at, updated_at) VALUES (?1, ?2, ?3, ?1, 'h', 'rendered', ?4, ?5, "
                  "?6, 'x', 'x')",
                  fmt::format("p{}", i), project_id, document, name,
                  static_cast<double>(FILE_SECONDS), i)
                .value();
        }
        std::ofstream(dir / "chapters.ffmeta")
            << build_ffmetadata(std::nullopt, chapters, double(FILES) * FILE_SECONDS);
        // The bytes cp copies: exactly what the join writes.
        concat_wav_segments(segments, dir / "reference.wav").value();
    }
    // The error code overload reports a failed removal there instead of throwing out of a
    // destructor.
    ~Setup() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The process id keeps two runs started side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("exaudio-bench-" + std::to_string(::getpid()));
    std::string project_id;
    std::vector<std::string> documents;
    std::vector<WavSegment> segments;
    // Declared before `ffmpeg`, which is built on its executor. Members are destroyed in reverse,
    // so the sidecar goes first; keep this order.
    Runtime runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    audio::FfmpegSidecar ffmpeg = audio::ffmpeg_sidecar(runtime.blocking_executor());
};

// Built on the first call and shared by the benchmarks. Each calls it ahead of its timing loop, so
// generating the hour of audio is not measured.
Setup& setup() {
    static Setup made;
    return made;
}

// Each repetition is one run by the wall clock, because this process's CPU time would miss the
// work of cp and ffmpeg children. "min" adds the fastest repetition to the usual statistics.
void timed(benchmark::internal::Benchmark* bench, int repetitions) {
    bench->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(tolvane::bench::whole_runs_or_once(repetitions))
        ->ComputeStatistics(
            "min", [](const std::vector<double>& runs) { return *std::ranges::min_element(runs); });
}

void join(benchmark::State& state) {
    Setup& made = setup();
    for (auto _ : state) {
        auto joined = concat_wav_segments(made.segments, made.dir / "joined.wav");
        if (!joined) state.SkipWithError(joined.error().display().c_str());
    }
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(join)->Apply([](auto* bench) { timed(bench, 10); });

void cp(benchmark::State& state) {
    Setup& made = setup();
    for (auto _ : state) {
        // The time includes starting the child, as well as copying 360 x 882,000 = 317,520,000
        // sample bytes and a header.
        if (!run_by_hand({"/bin/cp", (made.dir / "reference.wav").string(),
                          (made.dir / "copy.wav").string()})) {
            state.SkipWithError("cp failed");
        }
    }
}
BENCHMARK(cp)->Apply([](auto* bench) { timed(bench, 10); });

void cp_fsync(benchmark::State& state) {
    Setup& made = setup();
    for (auto _ : state) {
        const fs::path copy = made.dir / "copy.wav";
        if (!run_by_hand({"/bin/cp", (made.dir / "reference.wav").string(), copy.string()})) {
            state.SkipWithError("cp failed");
        }
        // fsync works on the file and not on the descriptor that wrote it, so a read-only one
        // opened after cp has exited still flushes the copy.
        const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(cp_fsync)->Apply([](auto* bench) { timed(bench, 10); });

void export_m4b(benchmark::State& state) {
    Setup& made = setup();
    // The absent metadata matches the chapter file made in setup, so both m4b runs start from
    // equal inputs.
    const export_::ExportAudioInput input{.project_id = made.project_id,
                                          .file_paths = made.documents,
                                          .output_path = (made.dir / "book.m4b").string(),
                                          .format = "m4b",
                                          .metadata = std::nullopt};
    for (auto _ : state) {
        auto exported = export_audio(made.ffmpeg, input);
        if (!exported) state.SkipWithError(exported.error().display().c_str());
    }
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(export_m4b)->Apply([](auto* bench) { timed(bench, 3); });

void m4b_by_hand(benchmark::State& state) {
    Setup& made = setup();
    // The program is dereferenced below, so a missing one has to end the benchmark before the
    // loop.
    if (!made.ffmpeg.program) {
        state.SkipWithError("no sidecar beside this program");
        return;
    }
    for (auto _ : state) {
        // Input 0 is the file list and input 1 the chapter file: audio is mapped from the first,
        // tags and chapters from the second. "-safe 0" lets the concat demuxer accept absolute
        // paths, and "+faststart" moves the index to the front once encoding ends.
        if (!run_by_hand({made.ffmpeg.program->string(),
                          "-nostdin",
                          "-y",
                          "-f",
                          "concat",
                          "-safe",
                          "0",
                          "-i",
                          (made.dir / "list.txt").string(),
                          "-i",
                          (made.dir / "chapters.ffmeta").string(),
                          "-map",
                          "0:a",
                          "-map_metadata",
                          "1",
                          "-map_chapters",
                          "1",
                          "-c:a",
                          "aac",
                          "-b:a",
                          "96k",
                          "-movflags",
                          "+faststart",
                          "-f",
                          "ipod",
                          (made.dir / "hand.m4b").string()})) {
            state.SkipWithError("ffmpeg failed");
        }
    }
}
BENCHMARK(m4b_by_hand)->Apply([](auto* bench) { timed(bench, 3); });

}  // namespace

// Registration alone does not build the setup; that waits until a selected benchmark's body runs.
BENCHMARK_MAIN();
