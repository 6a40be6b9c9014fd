// Conversions of long documents: markdown to TipTap on a generated 1 MB
// document (fresh, and again with its own sidecar as the previous one, whose
// reading is also timed alone), and the Fountain parser on a generated
// feature-length screenplay.
//
// `bench_documents --write-screenplay=PATH` writes the screenplay instead of
// running, so that run_fountain_peer.sh can time a peer parser on the same text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "documents/fountain_parser.hpp"
#include "documents/markdown_to_tiptap.hpp"
#include "documents/sidecar_outline.hpp"

namespace {

using tolvane::documents::fountain::parse_fountain;
using tolvane::project::tiptap::markdown_to_tiptap;
using tolvane::project::tiptap::read_sidecar_outline;

// About 1 MB of the constructs writers use, in a fixed order.
std::string generate_markdown(std::size_t target_bytes) {
    std::string text;
    // The size is checked only between sections, so the text ends on a whole section and exceeds
    // the target by less than one.
    for (int section = 0; text.size() < target_bytes; ++section) {
        text += "## Chapter " + std::to_string(section) + ": *The* **long** night\n\n";
        for (int p = 0; p < 6; ++p)
            text +=
                "She walked **slowly** to the _harbour_, where the `lamp` burned ==bright==; "
                "see [the notes](notes/chapter_" +
                std::to_string(section) + ".md) and ~~never~~ <u>always</u> remember paragraph " +
                std::to_string(p) + ".\n";
        text +=
            "\n- first point with *emphasis*\n- second point\n- [ ] open task\n- [x] done task\n";
        text += "1. one\n2. two\n\n> A quoted line of dialogue.\n\n";
        // The doubled backslash leaves an escaped pipe in the text, so "wide" and "slow" share one
        // cell and the row keeps its three columns.
        text +=
            "| Shot | Length | Note |\n|---|:-:|--:|\n| 1 | 3s | wide \\| slow |\n| 2 | 5s | close "
            "|\n\n";
        text += "```text\nINT. HARBOUR - NIGHT\n```\n![still](assets/images/still.png)\n---\n";
    }
    return text;
}

// About 120 pages: title page, then scenes of action, dialogue and transitions.
std::string generate_screenplay(int scenes) {
    // Indented lines continue the Contact key, and the blank line after them ends the title page.
    std::string text =
        "Title: The Long Night\nCredit: Written by\nAuthor: A. Writer\nDraft date: 1/1/2025\n"
        "Contact:\n    North Pier Pictures\n    12 Harbour Road\n\n";
    const char* characters[] = {"MARA", "JONAS", "ELIN", "OLD FISHERMAN"};
    for (int scene = 1; scene <= scenes; ++scene) {
        // An act opens every twenty scenes: scene 1 gives 1 / 20 + 1 = 1, scene 21 gives 2, and
        // scene 141 opens Act 8, the last one in 150 scenes.
        if (scene % 20 == 1) text += "# Act " + std::to_string(scene / 20 + 1) + "\n\n";
        text += (scene % 3 == 0 ? "EXT. HARBOUR - NIGHT #" : "INT. LIGHTHOUSE - DAY #") +
                std::to_string(scene) + "#\n\n";
        text += "= Mara searches the lighthouse for the letter.\n\n";
        text +=
            "Waves hammer the rocks below. The lamp turns, slow and steady, throwing long\n"
            "shadows across the wet stone floor. [[check the lamp timing]]\n\n";
        for (int exchange = 0; exchange < 6; ++exchange) {
            // The sum changes the speaker with each exchange and shifts the opening one by a place
            // each scene: scene 1 starts with JONAS at index 1 and reaches MARA at exchange 3,
            // where 4 % 4 is 0.
            const char* speaker = characters[(scene + exchange) % 4];
            text += speaker;
            text += exchange == 2 ? " (V.O.)\n" : "\n";
            if (exchange % 3 == 1) text += "(quietly)\n";
            text +=
                "I told you the light would hold. It always holds, as long as someone\n"
                "keeps watch through the night.\n\n";
        }
        // The caret marks ELIN's speech as spoken together with the one before it, so the text
        // holds dual dialogue as well.
        text += "JONAS\nNow!\n\nELIN ^\nNow!\n\n";
        text += "Mara climbs the spiral stairs, counting every step out loud.\n\n";
        // Both ways of writing a transition occur: one recognised by its capitals and the closing
        // "TO:", the other forced by the leading angle bracket.
        text += scene % 4 == 0 ? "CUT TO:\n\n" : "> DISSOLVE TO:\n\n";
        if (scene % 10 == 0) text += "===\n\n";
    }
    // With a bracket at both ends the line is centred text, not a forced transition.
    text += ">THE END<\n";
    return text;
}

constexpr std::size_t MARKDOWN_BYTES = 1 << 20;
constexpr int FEATURE_SCENES = 150;  // ~6,500 lines, about 120 pages

const std::string& markdown() {
    static const std::string text = generate_markdown(MARKDOWN_BYTES);
    return text;
}

const std::string& screenplay() {
    static const std::string text = generate_screenplay(FEATURE_SCENES);
    return text;
}

void BM_MarkdownToTiptap(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(markdown_to_tiptap(markdown(), std::nullopt));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markdown().size()));
    // One more conversion outside the loop supplies the counters, so reading its sizes adds
    // nothing to the timed part.
    const auto conversion = markdown_to_tiptap(markdown(), std::nullopt);
    state.counters["json_bytes"] = static_cast<double>(conversion.json.size());
    state.counters["paragraphs"] = static_cast<double>(conversion.paragraphs.size());
}
BENCHMARK(BM_MarkdownToTiptap)->Unit(benchmark::kMillisecond);

void BM_MarkdownToTiptapWithPreviousSidecar(benchmark::State& state) {
    // The sidecar comes from the same text, so this times the case where nothing has changed since
    // the previous conversion.
    const std::string previous = markdown_to_tiptap(markdown(), std::nullopt).json;
    for (auto _ : state) benchmark::DoNotOptimize(markdown_to_tiptap(markdown(), previous));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markdown().size()));
}
BENCHMARK(BM_MarkdownToTiptapWithPreviousSidecar)->Unit(benchmark::kMillisecond);

// The part of the conversion above that reads the previous sidecar.
void BM_ReadSidecarOutline(benchmark::State& state) {
    const std::string previous = markdown_to_tiptap(markdown(), std::nullopt).json;
    for (auto _ : state) benchmark::DoNotOptimize(read_sidecar_outline(previous));
    // The rate counts the sidecar's JSON bytes here, while both conversions count markdown bytes;
    // compare the times of the three, not their throughputs.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * previous.size()));
}
BENCHMARK(BM_ReadSidecarOutline)->Unit(benchmark::kMillisecond);

void BM_ParseFountainFeature(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(parse_fountain(screenplay()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * screenplay().size()));
}
BENCHMARK(BM_ParseFountainFeature)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    constexpr std::string_view WRITE_FLAG = "--write-screenplay=";
    // The flag is honoured only as the sole argument; beside others it goes on to the library,
    // which reports it as unrecognised, and the program exits with 1.
    if (argc == 2 && std::string_view(argv[1]).starts_with(WRITE_FLAG)) {
        std::ofstream out(std::string(std::string_view(argv[1]).substr(WRITE_FLAG.size())),
                          std::ios::binary);
        out << screenplay();
        return out ? 0 : 1;
    }
    // Initialize removes the flags it knows from argv, so whatever is left for the next check is
    // unknown and stops the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
