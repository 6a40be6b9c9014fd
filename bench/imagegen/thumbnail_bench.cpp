// A still's thumbnail: write_generation_thumbnail on a 1024 x 1024 PNG (the
// file read, the centre square at 384, JPEG quality 80, written atomically),
// beside `vipsthumbnail` making the same thumbnail of the same file in the
// same run. The peer pays a process and library start-up each run, ours a
// flushed write; both read and decode the whole still. Prints the median of
// both and the ratio ours / peer (aim: at most 1.1). Without vipsthumbnail
// on the PATH (Debian's libvips-tools) the comparison is skipped.
//
//   bench_thumbnail [runs]    (default 30)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagegen/generation_thumbnail.hpp"
#include "infra/file_bytes.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"

namespace {

using namespace tolvane;
using Millis = std::chrono::duration<double, std::milli>;

std::optional<std::filesystem::path> on_path(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::filesystem::path candidate =
            std::filesystem::path(rest.substr(0, colon)) / program;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// The median wall time of `runs` calls; nullopt as soon as one call fails.
std::optional<double> median_ms(int runs, const std::function<bool()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!once()) return std::nullopt;
        times.push_back(Millis(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const testing::TempDir dir;
    const std::filesystem::path still = dir / "still.png";
    testing::write_image(still, {"-size", "1024x1024", "plasma:", "-depth", "8"});

    const auto ours = median_ms(runs, [&] {
        const auto bytes = read_file_bytes(still);
        if (!bytes) return false;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
        const auto written = imagegen::write_generation_thumbnail({data, bytes->size()}, still);
        if (!written) std::fprintf(stderr, "thumbnail failed: %s\n", written.error().display().c_str());
        return written.has_value();
    });
    if (!ours) return 1;
    std::printf("write_generation_thumbnail  median %8.2f ms  (%d runs)\n", *ours, runs);

    const auto peer_program = on_path("vipsthumbnail");
    if (!peer_program) {
        std::printf("vipsthumbnail not found on PATH (Debian's libvips-tools): comparison skipped\n");
        return 0;
    }
    const std::string peer_out = (dir / "peer.jpg").string() + "[Q=80]";
    const auto peer = median_ms(runs, [&] {
        const auto run = testing::run_program({peer_program->string(), still.string(), "--size",
                                               "384x384", "--smartcrop", "centre", "-o", peer_out});
        if (run.exit_code != 0) std::fprintf(stderr, "vipsthumbnail failed: %s\n", run.output.c_str());
        return run.exit_code == 0;
    });
    if (!peer) return 1;
    std::printf("vipsthumbnail               median %8.2f ms  (%d runs)\n", *peer, runs);
    std::printf("ratio ours / vipsthumbnail  %.2f (aim <= 1.10)\n", *ours / *peer);
    return 0;
}
