// Start-up cost of describing the interface (registry, catalogue, events),
// the cost of decoding a large editor-JSON argument through a command wrapper,
// and of encoding large results (a data URL, a file's narration rows), each
// beside a plain escape-and-copy of the same bytes.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/startup.hpp"
#include "audio/records.hpp"
#include "command/routed.hpp"

namespace {

// Times command wrappers in process, with no window or transport behind them. The decode and
// encode benchmarks make a CommandRequest per iteration, pass it to the wrapper that routed builds
// around a small function, and let Sink swallow the reply. DoNotOptimize keeps the results from
// being optimised away. Large inputs are prepared outside the timed loops or held in
// function-local statics, which the encode benchmarks and their escape_and_copy baselines share.
void fill_registry_and_catalogue(benchmark::State& state) {
    for (auto _ : state) {
        auto registry = tolvane::app::build_typed_command_registry();
        benchmark::DoNotOptimize(registry->catalogue.data());
    }
}
BENCHMARK(fill_registry_and_catalogue)->Unit(benchmark::kMillisecond);

// Does almost nothing with its arguments, so the time measured is the wrapper's decoding rather
// than the command's work.
std::size_t take_document(std::string_view project_id, std::string_view json_content) {
    return project_id.size() + json_content.size();
}

struct Sink final : tolvane::command::ReplyChannel {
    void resolve(std::string text) override { benchmark::DoNotOptimize(text.data()); }
    void reject(tolvane::Rejection rejection) override {
        benchmark::DoNotOptimize(rejection.message.data());
    }
};

void decode_two_megabyte_editor_json(benchmark::State& state) {
    nlohmann::json doc = {{"type", "doc"}, {"content", nlohmann::json::array()}};
    // The whole document is serialised again for every size check, which is slow but happens
    // before timing starts. The result passes 2 MiB by less than one paragraph.
    while (doc.dump().size() < 2 * 1024 * 1024) {
        doc["content"].push_back(
            {{"type", "paragraph"},
             {"attrs", {{"id", "p_abcdefgh"}}},
             {"content", {{{"type", "text"}, {"text", std::string(200, 'w')}}}}});
    }
    // The document travels as a string inside the outer object, so its quotes are escaped a second
    // time and decoding has to unescape them.
    std::string arguments = nlohmann::json{{"projectId", "p"}, {"jsonContent", doc.dump()}}.dump();
    using tolvane::command::Mode;
    static constexpr tolvane::command::Command SAVE = tolvane::command::routed<&take_document>(
        0, "save", Mode::Sync, "", {"project_id", "json_content"});
    tolvane::ManagedState managed;
    for (auto _ : state) {
        // The Responder owns its Sink through a unique_ptr, so a new pair is made for each request
        // and that small allocation is timed too.
        tolvane::command::CommandRequest request{
            "save", arguments, tolvane::command::Responder(std::make_unique<Sink>())};
        SAVE.wrapper(request, SAVE, managed);
    }
    // Counts the escaped outer text, which is longer than the document inside it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * arguments.size()));
}
BENCHMARK(decode_two_megabyte_editor_json)->Unit(benchmark::kMillisecond);

// The floor for writing a JSON string: copy every byte, escaping quotes,
// backslashes and control characters.
std::size_t escape_and_copy(std::string_view text, std::string& out) {
    out.clear();
    // Room for the text and its two quotes. Escapes can outgrow it, and the string then
    // reallocates.
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        if (c == '"' || c == '\\') {
            // A quote or backslash becomes two bytes.
            out.push_back('\\');
            out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out.push_back("0123456789abcdef"[(c >> 4) & 0xf]);
            out.push_back("0123456789abcdef"[c & 0xf]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out.size();
}

// The length includes the 22-byte prefix, so the first character added is alphabet[22], 'W', and
// the total is exactly 20,971,520 bytes. Nothing in it needs escaping.
std::string twenty_megabyte_data_url() {
    std::string url = "data:image/png;base64,";
    const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    while (url.size() < 20 * 1024 * 1024) url.push_back(alphabet[url.size() % alphabet.size()]);
    return url;
}

const std::string& data_url() {
    static const std::string url = twenty_megabyte_data_url();
    return url;
}

// Returns by value, so a 20 MiB copy is part of each timed call.
std::string return_data_url() {
    return data_url();
}

std::vector<tolvane::audio::ParagraphAudio> narration_rows() {
    std::vector<tolvane::audio::ParagraphAudio> rows(10'000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        // Adding i to a 12-digit base keeps the ids unique and equally long: row 42 ends in
        // 100000000042.
        row.id = "3f2b8c1e-6a4d-4e9b-9c7a-" + std::to_string(100000000000 + i);
        row.project_id = "project";
        row.file_path = "Chapters/Chapter 1.md";
        row.paragraph_id = "p_" + std::to_string(10000000 + i);
        row.text_hash = "9f86d081";
        row.status = "rendered";
        row.speaker_id = "narrator";
        row.audio_file_path = ".studio/audio/p_" + std::to_string(10000000 + i) + ".wav";
        row.file_size = 1'234'567;
        row.duration_secs = 12.75;
        // The one field whose own value contains quotes.
        row.word_timings = R"([{"word":"The","start":0.0,"end":0.21}])";
        row.rendered_at = "2026-12-19T06:00:00Z";
        row.sort_order = static_cast<std::int32_t>(i);
        row.created_at = "2026-12-19T05:00:00Z";
        row.updated_at = "2026-12-19T06:00:00Z";
    }
    return rows;
}

// The rows are built once, but every call copies all 10,000.
std::vector<tolvane::audio::ParagraphAudio> return_narration_rows() {
    static const std::vector<tolvane::audio::ParagraphAudio> rows = narration_rows();
    return rows;
}

// Body is a template argument, so each function gets its own RESULT. The time covers the call, the
// encoding and the handover to Sink.
template <auto Body>
void encode_result(benchmark::State& state) {
    static constexpr tolvane::command::Command RESULT =
        tolvane::command::routed<Body>(0, "result", tolvane::command::Mode::Sync, "", {});
    tolvane::ManagedState managed;
    for (auto _ : state) {
        tolvane::command::CommandRequest request{
            "result", "{}", tolvane::command::Responder(std::make_unique<Sink>())};
        RESULT.wrapper(request, RESULT, managed);
    }
}
BENCHMARK(encode_result<&return_data_url>)
    ->Name("encode_20mb_data_url")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(encode_result<&return_narration_rows>)
    ->Name("encode_10000_paragraph_audio_rows")
    ->Unit(benchmark::kMillisecond);

// Escape-and-copy of the same bytes the encoder writes, into a fresh string
// each time as every reply is.
void escape_and_copy_bytes(benchmark::State& state, std::string bytes) {
    for (auto _ : state) {
        std::string out;
        benchmark::DoNotOptimize(escape_and_copy(bytes, out));
    }
}
// The captured argument is evaluated when the benchmark function is entered, before its timed
// loop.
BENCHMARK_CAPTURE(escape_and_copy_bytes, data_url_baseline, data_url())
    ->Unit(benchmark::kMillisecond);
// The input is finished JSON text, so its many quotes take the escape branch, unlike the data URL.
BENCHMARK_CAPTURE(escape_and_copy_bytes, paragraph_audio_baseline,
                  tolvane::json::to_text(return_narration_rows()))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
