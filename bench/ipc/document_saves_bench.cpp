// What saving a 1 MB document costs the window's thread. The page saves it as
// its save controller does, once a second: it reads the file's text (the check
// that no other program changed it), then sends the save, which writes the
// markdown and the editor JSON and waits for their flushes to the disk. Meanwhile
// the window's thread is probed every 10 ms (support/window_thread.hpp). With
// "busy_disk" another program writes to the same disk all along, so the
// flushes wait longer.
// "probe_wait_max_ms" is the longest a probe waited for its answer,
// "save_max_ms" the longest one save took, from its read to its answer.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/projects.hpp"
#include "support/bench_data_dir.hpp"
#include "support/run_once.hpp"
#include "support/window_thread.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using tolvane::bench::WindowThread;

constexpr std::size_t DOCUMENT_BYTES = 1 << 20;

// The page's save of the document as its `draft`-th version: the text, and
// the editor JSON of its paragraphs.
json save_arguments(const std::string& project_id, int draft) {
    const std::string sentence =
        "The rain had not stopped since the ferry left, and Mara counted the lights. ";
    json paragraphs = json::array();
    std::string markdown;
    for (int paragraph = 0; markdown.size() < DOCUMENT_BYTES; ++paragraph) {
        std::string text = "Draft " + std::to_string(draft) + ". ";
        while (text.size() < 600) text += sentence;
        markdown += text + "\n\n";
        paragraphs.push_back({{"type", "paragraph"},
                              {"attrs", {{"id", "p" + std::to_string(paragraph)}}},
                              {"content", {{{"type", "text"}, {"text", text}}}}});
    }
    return {{"projectId", project_id},
            {"filePath", "Chapter 1.md"},
            {"jsonContent", json{{"type", "doc"}, {"content", paragraphs}}.dump()},
            {"markdownContent", markdown}};
}

// Sends `request` and waits for its answer; answers how long that took.
Clock::duration round_trip(WindowThread& window, const std::string& name,
                           const std::string& arguments) {
    std::promise<void> answered;
    const Clock::time_point sent = Clock::now();
    window.send(name, arguments, [&answered] { answered.set_value(); });
    answered.get_future().wait();
    return Clock::now() - sent;
}

// Another program writing to the disk: 8 MB at a time, each flushed, until told to stop.
class DiskWriter {
public:
    explicit DiskWriter(std::filesystem::path file) : m_file(std::move(file)) {
        m_thread = std::thread([this] {
            const std::string block(8 << 20, 'x');
            while (!m_stop) {
                const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0) return;
                const bool written =
                    ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
                ::fsync(fd);
                ::close(fd);
                if (!written) return;
            }
        });
    }
    ~DiskWriter() {
        m_stop = true;
        m_thread.join();
        std::filesystem::remove(m_file);
    }
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

private:
    std::filesystem::path m_file;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

void document_saves(benchmark::State& state) {
    const bool busy_disk = state.range(0) != 0;
    const auto& data = tolvane::bench::bench_data_dir();
    auto project = tolvane::project::create_project("Novel", "bench");
    if (!project) {
        state.SkipWithError("the project could not be made");
        return;
    }
    const int saves = tolvane::bench::running_once() ? 2 : 10;
    std::vector<std::string> drafts;
    for (int draft = 0; draft < saves; ++draft)
        drafts.push_back(save_arguments(project->id, draft).dump());
    const std::string read = json{{"projectId", project->id}, {"filePath", "Chapter 1.md"}}.dump();

    tolvane::bench::DispatchRig rig;
    double worst_probe_ms = 0;
    Clock::duration worst_save{};
    for (auto _ : state) {
        std::optional<DiskWriter> writer;
        if (busy_disk) writer.emplace(data.path() / "other-program.bin");
        WindowThread window(rig.dispatcher);
        // The first save makes the file, as a new document's does.
        round_trip(window, "save_file_with_dual_format", drafts.front());
        std::atomic<bool> saving = true;
        std::thread page([&] {
            for (const std::string& draft : drafts) {
                const Clock::time_point due = Clock::now() + std::chrono::seconds(1);
                const Clock::duration checked = round_trip(window, "get_file_content", read);
                const Clock::duration saved =
                    round_trip(window, "save_file_with_dual_format", draft);
                worst_save = std::max(worst_save, checked + saved);
                std::this_thread::sleep_until(due);
            }
            saving = false;
        });
        worst_probe_ms = std::max(worst_probe_ms, tolvane::bench::probe_wait_max_ms(
                                                      window, [&] { return saving.load(); }));
        page.join();
    }
    state.counters["probe_wait_max_ms"] = worst_probe_ms;
    state.counters["save_max_ms"] = std::chrono::duration<double, std::milli>(worst_save).count();
}
// The quiet disk only, when the test command runs the program once.
void disks(benchmark::internal::Benchmark* bench) {
    bench->ArgName("busy_disk")->Arg(0);
    if (!tolvane::bench::running_once()) bench->Arg(1);
}
BENCHMARK(document_saves)
    ->Apply(disks)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
