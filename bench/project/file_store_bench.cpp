// Store operations on a large project: 2,000 documents of a few KB in nested
// folders, each with its TipTap sidecar. Times the tree listing, a document
// read with its sidecar, and the editor's dual-format save with its
// writing-session recording, each of which runs on the main thread.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "documents/document_with_sidecar.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/file_contents.hpp"
#include "project/file_tree.hpp"
#include "project/projects.hpp"
#include "project/sidecar_path.hpp"

namespace {

namespace fs = std::filesystem;
namespace files = tolvane::project::files;

constexpr int FOLDERS = 20;
constexpr int SUBFOLDERS = 10;
// Changing any of these three counts also changes the entry total that build_file_tree checks.
constexpr int DOCUMENTS_PER_SUBFOLDER = 10;  // 20 * 10 * 10 = 2,000 documents

// Creates missing parent folders and replaces an existing file. Binary mode writes the line ends
// as they are.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Twelve paragraphs of 40 words, 480 in all, with extra_words more at the end to make a text
// longer than the last.
std::string markdown_of(int document, int extra_words) {
    std::string text = fmt::format("# Scene {}\n\n", document);
    for (int paragraph = 0; paragraph < 12; ++paragraph) {
        for (int word = 0; word < 40; ++word) text += fmt::format("word{} ", word);
        text += "\n\n";
    }
    for (int word = 0; word < extra_words; ++word) text += "more ";
    return text;
}

// The editor's form of markdown_of: one paragraph node per paragraph.
std::string sidecar_of(int extra_words) {
    // The text goes into the JSON without escaping, which holds because the words are only
    // letters, digits and spaces.
    std::string json = R"({"type":"doc","content":[)";
    for (int paragraph = 0; paragraph < 12; ++paragraph) {
        std::string text;
        for (int word = 0; word < 40; ++word) text += fmt::format("word{} ", word);
        if (paragraph == 11) {
            for (int word = 0; word < extra_words; ++word) text += "more ";
        }
        // Doubled braces are fmt's way of writing a literal brace. The comma goes before each
        // paragraph except the first, and the ids run from p_00000000 to p_00000011.
        json += fmt::format(R"({}{{"type":"paragraph","attrs":{{"id":"p_{:08}"}},"content":)"
                            R"([{{"type":"text","text":"{}"}}]}})",
                            paragraph > 0 ? "," : "", paragraph, text);
    }
    return json + "]}";
}

// The generated project, made once for the whole run and removed at exit.
class LargeProject {
public:
    LargeProject() {
        // A mutable string, because mkdtemp fills in the six X characters in place. The variable
        // set from it comes before create_project, so that the project is made in the temporary
        // folder.
        std::string pattern = (fs::temp_directory_path() / "tolvane-files-bench-XXXXXX").string();
        m_data = ::mkdtemp(pattern.data());
        ::setenv("TOLVANE_DATA_DIR", m_data.c_str(), 1);
        auto created = tolvane::project::create_project("Bench", "bench");
        if (!created) {
            std::fprintf(stderr, "create_project failed: %s\n", created.error().message.c_str());
            std::abort();
        }
        // Needed before the loops, as both the document's path and its sidecar's are built from
        // it.
        m_id = created->id;
        int document = 0;
        for (int folder = 0; folder < FOLDERS; ++folder) {
            for (int sub = 0; sub < SUBFOLDERS; ++sub) {
                // The document number runs on across folders, so the headings go from Scene 0 to
                // Scene 1999 while the file names start again in each subfolder.
                for (int doc = 0; doc < DOCUMENTS_PER_SUBFOLDER; ++doc, ++document) {
                    const std::string path =
                        fmt::format("part{:02}/chapter{:02}/scene{:02}.md", folder, sub, doc);
                    const std::string markdown = markdown_of(document, 0);
                    write_text(m_data / "projects" / m_id / path, markdown);
                    write_text(files::sidecar_json_path(m_id, path), sidecar_of(0));
                    m_documents.push_back(path);
                }
            }
        }
    }
    // Removes the documents and sidecars together with the data folder.
    ~LargeProject() { fs::remove_all(m_data); }

    const std::string& id() const { return m_id; }
    const std::vector<std::string>& documents() const { return m_documents; }

private:
    fs::path m_data;
    std::string m_id;
    std::vector<std::string> m_documents;
};

// Generated on the first call, which each benchmark makes ahead of its timed loop, so writing
// 4,000 files is not measured.
const LargeProject& project() {
    static const LargeProject generated;
    return generated;
}

void build_file_tree(benchmark::State& state) {
    const LargeProject& large = project();
    for (auto _ : state) {
        auto tree = files::build_file_tree(large.id());
        // The listing has an entry for each folder as well as each document: 20 + 200 + 2,000 =
        // 2,220. Sidecars are not among them, so one that showed up would fail this check.
        if (!tree || tree->size() != 2220) state.SkipWithError("unexpected tree");
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(build_file_tree)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly();

void get_file_content_with_json(benchmark::State& state) {
    const LargeProject& large = project();
    std::size_t next = 0;
    for (auto _ : state) {
        // Walks through the documents in order and starts over after the 2,000th, so successive
        // reads go to different files.
        const std::string& path = large.documents()[next++ % large.documents().size()];
        auto read = tolvane::project::tiptap::get_file_content_with_json(large.id(), path);
        // A read that came back without its sidecar would do less work and look faster, so it
        // counts as a failure.
        if (!read || !read->has_json) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(get_file_content_with_json)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// Every save adds words, so every save also records a writing session.
void save_file_with_dual_format(benchmark::State& state) {
    const LargeProject& large = project();
    // One object for all saves of a run, so what they record gathers in the same place.
    tolvane::project::DirtyTimestamps activity;
    std::size_t next = 0;
    int extra_words = 0;
    for (auto _ : state) {
        const std::string& path = large.documents()[next++ % large.documents().size()];
        // Building the two texts takes time of its own and is kept off the clock; only the save
        // itself is measured.
        state.PauseTiming();
        const std::string markdown = markdown_of(static_cast<int>(next), ++extra_words);
        const std::string json = sidecar_of(extra_words);
        state.ResumeTiming();
        auto saved = files::save_file_with_dual_format(large.id(), path, json, markdown, activity);
        if (!saved) state.SkipWithError(saved.error().message.c_str());
    }
}
BENCHMARK(save_file_with_dual_format)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
