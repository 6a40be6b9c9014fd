// What saving and opening a document costs the window's thread, in a real web
// view behind the real command channel (channel_window.hpp), beside the bare
// web view carrying messages of the same sizes in the same run.
//
// "document_saves": the page saves a 1 MB document as its save controller
// does, once a second: it reads the file's text (the check that no other
// program changed it), then sends the save, which writes the markdown and the
// editor JSON and waits for their flushes to the disk. With "busy_disk"
// another program writes to the same disk all along. "held_max_ms" is the
// longest the window's thread was held meanwhile, "save_max_ms" the longest
// one save took in the page, from its read to its answer.
//
// "large_document": one save and one open (get_file_content_with_json) of a
// document of `mb` MB, each timed alone, and the bare web view echoing a
// message of the save's size and one of the open answer's size. Beside each
// of ours the bare view's figure and the ratio; "save_peak_added_x" is what
// the save added to the program's peak memory, in messages of its size.
// "save_ms" is the save's time in the page, sent as the page sends it (a long
// message in pieces), "whole_save_ms" the same save's message posted whole to
// the channel, each the median of five taken in turn, and "save_x_whole" their
// ratio.
//
// The pages are in the web process; the window's thread is this program's
// main thread, which runs the main loop while a page works.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell_command_bridge.hpp"
#include "channel_window.hpp"
#include "project/projects.hpp"
#include "support/bench_data_dir.hpp"
#include "support/run_once.hpp"
#include "support/window_thread.hpp"

namespace {

using tolvane::bench::ChannelWindow;
using tolvane::bench::ResidentMemory;
using View = ChannelWindow::View;

// Page-side helpers, in both pages: `benchDraft(projectId, draft, bytes)`
// gives the save's arguments as the page sends them (its key order, not
// sorted), the text of `bytes` bytes and the editor JSON of its paragraphs.
constexpr const char* PAGE_HELPERS = R"js(
  const sentence = "The rain had not stopped since the ferry left, and Mara counted the lights. ";
  window.benchDraft = (projectId, draft, bytes) => {
    const paragraphs = [];
    let markdown = "";
    for (let paragraph = 0; markdown.length < bytes; ++paragraph) {
      let text = "Draft " + draft + ". ";
      while (text.length < 600) text += sentence;
      markdown += text + "\n\n";
      paragraphs.push({ type: "paragraph", attrs: { id: "p" + paragraph },
                        content: [{ type: "text", text }] });
    }
    return { projectId, filePath: "Chapter 1.md",
             jsonContent: JSON.stringify({ type: "doc", content: paragraphs }),
             markdownContent: markdown };
  };
  window.benchSleep = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
  return null;)js";

// `text` as a string literal of the page's scripts (project ids need no escapes).
std::string page_string(const std::string& text) {
    return "\"" + text + "\"";
}

// The window of a benchmark, with the real command table behind its channel.
struct Rig {
    Rig() {
        ready = project.has_value() && window.run(View::Channel, PAGE_HELPERS).has_value() &&
                window.run(View::Bare, PAGE_HELPERS).has_value();
    }
    const tolvane::bench::BenchDataDir& data = tolvane::bench::bench_data_dir();
    tolvane::KindedResult<tolvane::project::Project> project =
        tolvane::project::create_project("Novel", "bench");
    tolvane::bench::DispatchRig dispatch;
    tolvane::app::ShellCommandBridge bridge{dispatch.dispatcher};
    ChannelWindow window{bridge};
    bool ready = false;
};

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

// A number the page answered, or nullopt (the state then carries the error).
std::optional<double> number_from(benchmark::State& state,
                                  const tolvane::TextResult<std::string>& answer) {
    if (!answer) {
        state.SkipWithError(("the page failed: " + answer.error()).c_str());
        return std::nullopt;
    }
    return std::stod(*answer);
}

void document_saves(benchmark::State& state) {
    const bool busy_disk = state.range(0) != 0;
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("the project or the pages could not be made");
        return;
    }
    const int saves = tolvane::bench::running_once() ? 2 : 10;
    const std::string project = page_string(rig.project->id);
    const std::string first_save =
        "await window.__TOLVANE_IPC__.invoke("
        "\"save_file_with_dual_format\", benchDraft(" +
        project + ", 0, 1 << 20)); return 0;";
    const std::string page_saves = R"js(
      const ipc = window.__TOLVANE_IPC__;
      let worst = 0;
      for (let draft = 1; draft <= )js" +
                                   std::to_string(saves) +
                                   R"js(; ++draft) {
        const due = performance.now() + 1000;
        const args = benchDraft()js" +
                                   project +
                                   R"js(, draft, 1 << 20);
        const start = performance.now();
        await ipc.invoke("get_file_content", { projectId: args.projectId, filePath: args.filePath });
        await ipc.invoke("save_file_with_dual_format", args);
        worst = Math.max(worst, performance.now() - start);
        await benchSleep(due - performance.now());
      }
      return worst;)js";
    for (auto _ : state) {
        std::optional<DiskWriter> writer;
        if (busy_disk) writer.emplace(rig.data.path() / "other-program.bin");
        // The first save makes the file, as a new document's does.
        if (!number_from(state, rig.window.run(View::Channel, first_save))) return;
        rig.window.reset_probe();
        const auto worst_save = number_from(state, rig.window.run(View::Channel, page_saves));
        if (!worst_save) return;
        state.counters["held_max_ms"] = rig.window.held_max_ms();
        state.counters["save_max_ms"] = *worst_save;
    }
}

// What running `body` in `view` cost: the longest the window's thread was
// held, and what it added to the program's peak memory.
struct Cost {
    double held_ms;
    double peak_added_bytes;
};
std::optional<Cost> measured(benchmark::State& state, Rig& rig, View view,
                             const std::string& body) {
    const std::size_t before = ResidentMemory::now();
    ResidentMemory::reset_peak();
    rig.window.reset_probe();
    if (!number_from(state, rig.window.run(view, body))) return std::nullopt;
    const std::size_t peak = ResidentMemory::peak();
    return Cost{rig.window.held_max_ms(), static_cast<double>(peak > before ? peak - before : 0)};
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

void large_document(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    Rig rig;
    if (!rig.ready) {
        state.SkipWithError("the project or the pages could not be made");
        return;
    }
    const std::string project = page_string(rig.project->id);
    // Both pages hold the save's arguments and its message, as the shim writes it.
    const std::string prepare = "window.big = benchDraft(" + project + ", 0, " +
                                std::to_string(bytes) +
                                R"js();
      window.bigMessage = JSON.stringify({ cmd: "save_file_with_dual_format", args: window.big });
      return window.bigMessage.length;)js";
    const std::string save_body = R"js(
      const start = performance.now();
      await window.__TOLVANE_IPC__.invoke("save_file_with_dual_format", window.big);
      return performance.now() - start;)js";
    const std::string whole_save_body = R"js(
      const start = performance.now();
      const message = JSON.stringify({ cmd: "save_file_with_dual_format", args: window.big });
      // Its answer comes back as the shim takes it: whole, or in pieces when long.
      const channel = window.webkit.messageHandlers.tolvane;
      const pieces = [];
      for (let reply = await channel.postMessage(message); ;
           reply = await channel.postMessage({ answer: reply.answer })) {
        pieces.push(typeof reply === "string" ? reply : reply.piece);
        if (typeof reply === "string" || !reply.more) break;
      }
      const answer = JSON.parse(pieces.join(""));
      if (!("ok" in answer)) throw answer.err;
      return performance.now() - start;)js";
    const std::string open = R"js(
      const answer = await window.__TOLVANE_IPC__.invoke("get_file_content_with_json",
        { projectId: window.big.projectId, filePath: window.big.filePath });
      return JSON.stringify({ ok: answer }).length;)js";
    const auto echo = [](const std::string& message) {
        return "await window.webkit.messageHandlers.bench.postMessage(" + message + "); return 0;";
    };

    for (auto _ : state) {
        const auto message_bytes = number_from(state, rig.window.run(View::Channel, prepare));
        if (!message_bytes || !number_from(state, rig.window.run(View::Bare, prepare))) return;

        const auto save = measured(state, rig, View::Channel, save_body);
        std::vector<double> in_pieces;
        std::vector<double> whole;
        for (int round = 0; round < (tolvane::bench::running_once() ? 1 : 5); ++round) {
            const auto pieces_ms = number_from(state, rig.window.run(View::Channel, save_body));
            const auto whole_ms =
                number_from(state, rig.window.run(View::Channel, whole_save_body));
            if (!pieces_ms || !whole_ms) return;
            in_pieces.push_back(*pieces_ms);
            whole.push_back(*whole_ms);
        }
        const auto bare_save = measured(state, rig, View::Bare, echo("window.bigMessage"));

        rig.window.reset_probe();
        const auto answer_bytes = number_from(state, rig.window.run(View::Channel, open));
        const double open_ms = rig.window.held_max_ms();
        if (!save || !bare_save || !answer_bytes) return;
        const std::string same_size =
            "window.bigMessage.slice(0, " + std::to_string(static_cast<long long>(*answer_bytes)) +
            ").padEnd(" + std::to_string(static_cast<long long>(*answer_bytes)) + ", \"x\")";
        const auto bare_open = measured(state, rig, View::Bare, echo(same_size));
        if (!bare_open) return;

        state.counters["save_held_ms"] = save->held_ms;
        state.counters["bare_save_ms"] = bare_save->held_ms;
        state.counters["save_x_bare"] = save->held_ms / std::max(bare_save->held_ms, 1.0);
        state.counters["save_ms"] = median(in_pieces);
        state.counters["whole_save_ms"] = median(whole);
        state.counters["save_x_whole"] = median(in_pieces) / median(whole);
        state.counters["open_held_ms"] = open_ms;
        state.counters["bare_open_ms"] = bare_open->held_ms;
        state.counters["open_x_bare"] = open_ms / std::max(bare_open->held_ms, 1.0);
        state.counters["message_mb"] = *message_bytes / (1 << 20);
        state.counters["save_peak_added_x"] = save->peak_added_bytes / *message_bytes;
        state.counters["bare_peak_added_x"] = bare_save->peak_added_bytes / *message_bytes;
    }
}

// The quiet disk and the smallest document only, when the test command runs the program once.
void disks(benchmark::internal::Benchmark* bench) {
    bench->ArgName("busy_disk")->Arg(0);
    if (!tolvane::bench::running_once()) bench->Arg(1);
}
void sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("mb")->Arg(1);
    if (!tolvane::bench::running_once()) bench->Arg(8);
}
BENCHMARK(document_saves)
    ->Apply(disks)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(large_document)
    ->Apply(sizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("bench_document_saves: no display (run it under Xvfb)\n", stderr);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
