// The mention scan and the speech text of a generated 1 MB document dense
// with mentions (handles, paths, mail addresses) and skip blocks. The peer is
// a bare pass of the same pattern that only counts its matches, so the ratio
// is what building the mentions and their snippets costs on top of PCRE2.

#include <benchmark/benchmark.h>

#include <string>

#include "documents/speech_text.hpp"
#include "infra/regex.hpp"
#include "project/reference_scan.hpp"

namespace {

std::string generate_mentions_document(std::size_t target_bytes) {
    std::string text;
    for (int paragraph = 0; text.size() < target_bytes; ++paragraph) {
        const std::string n = std::to_string(paragraph);
        text += "Mara gave @potion-" + n + " to Jonas near @places/harbour_" + n +
                ".md. Write to crew@ship.example about it; Åsa read @notes/ideas.md twice.\n";
        if (paragraph % 10 == 0) {
            text += "<!-- TTS:SKIP -->Note to self: check @continuity/" + n +
                    " before the next draft.<!-- /TTS:SKIP -->\n\n\n";
        }
    }
    return text;
}

const std::string& document() {
    static const std::string text = generate_mentions_document(1 << 20);
    return text;
}

void BM_FindMentions(benchmark::State& state) {
    std::size_t found = 0;
    for (auto _ : state) {
        const auto mentions = tolvane::project::find_mentions(document());
        found = mentions.size();
        benchmark::DoNotOptimize(mentions.data());
    }
    state.counters["mentions"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_FindMentions)->Unit(benchmark::kMillisecond);

void BM_MentionPatternBarePass(benchmark::State& state) {
    const tolvane::regex::Regex& pattern = tolvane::project::mention_pattern();
    for (auto _ : state) {
        std::size_t matches = 0;
        benchmark::DoNotOptimize(pattern.replace_all(
            document(), [&](const tolvane::regex::Match&, std::string&) { ++matches; }));
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_MentionPatternBarePass)->Unit(benchmark::kMillisecond);

void BM_PrepareSpeechText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvane::documents::prepare_speech_text(document()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_PrepareSpeechText)->Unit(benchmark::kMillisecond);

}  // namespace
