// A narration row as the tool bridge answers it: the staleness rule against
// the document's current paragraph hashes, and the members written or left out.

#include "mcp_socket/narration_paragraph.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "infra/json/codec.hpp"
#include "infra/paths.hpp"

namespace tolvane::mcp_socket {
namespace {

// Every member of the row set, the dropped ones included, so that a leak of
// one of them into the answer shows.
audio::ParagraphAudio full_row(std::string status, std::string text_hash) {
    audio::ParagraphAudio row;
    row.id = "row-1";
    row.project_id = "proj";
    row.file_path = "chapters/one.md";
    row.paragraph_id = "p_A1b2C3d4";
    row.text_hash = std::move(text_hash);
    row.status = std::move(status);
    row.speaker_id = "spk-1";
    row.audio_file_path = "p_A1b2C3d4.wav";
    row.file_size = 4096;
    row.duration_secs = 2.5;
    row.word_timings = "[]";
    row.error_message = "clipped";
    row.rendered_at = "2026-12-01T10:00:00Z";
    row.pause_after_secs = 0.75;
    row.override_text = "Spoken instead.";
    row.sort_order = 3;
    row.created_at = "2026-11-30T09:00:00Z";
    row.updated_at = "2026-12-01T10:00:00Z";
    return row;
}

audio::ParagraphAudio bare_row(std::string status, std::string text_hash) {
    audio::ParagraphAudio row;
    row.paragraph_id = "p_A1b2C3d4";
    row.text_hash = std::move(text_hash);
    row.status = std::move(status);
    row.sort_order = -1;
    return row;
}

const std::string STORED = "ba7816bf";

struct Case {
    std::string what;
    audio::ParagraphAudio row;
    ParagraphHashMap current;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// The answer of a bare row with `status` and the stored hash.
std::string bare(std::string_view status) {
    return R"({"paragraph_id":"p_A1b2C3d4","status":")" + std::string(status) +
           R"(","text_hash":"ba7816bf","sort_order":-1})";
}

class ToNarrationParagraph : public ::testing::TestWithParam<Case> {};

TEST_P(ToNarrationParagraph, WritesTheRecord) {
    const Case& c = GetParam();
    // The stored name is answered as its absolute path in the project's audio folder.
    std::string expected = c.expected;
    if (const std::size_t at = expected.find("{AUDIO}"); at != std::string::npos) {
        expected.replace(at, 7, paths::project_audio_file_path("proj", "p_A1b2C3d4.wav").string());
    }
    EXPECT_EQ(json::to_text(to_narration_paragraph(c.row, c.current)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToNarrationParagraph,
    ::testing::Values(
        Case{
            "every member, unchanged paragraph",
            full_row("rendered", STORED),
            {{"p_A1b2C3d4", STORED}, {"p_other", "00000000"}},
            R"({"paragraph_id":"p_A1b2C3d4","status":"rendered","text_hash":"ba7816bf","audio_path":"{AUDIO}","duration_secs":2.5,"error_message":"clipped","sort_order":3,"speaker_id":"spk-1","pause_after_secs":0.75})"},
        // Only the status changes; the stored hash is still shown.
        Case{
            "rendered, text changed",
            full_row("rendered", STORED),
            {{"p_A1b2C3d4", "2cf24dba"}},
            R"({"paragraph_id":"p_A1b2C3d4","status":"stale","text_hash":"ba7816bf","audio_path":"{AUDIO}","duration_secs":2.5,"error_message":"clipped","sort_order":3,"speaker_id":"spk-1","pause_after_secs":0.75})"},
        Case{"hash differs in letter case only",
             bare_row("rendered", STORED),
             {{"p_A1b2C3d4", "BA7816BF"}},
             bare("stale")},
        Case{"hash differs in length only",
             bare_row("rendered", STORED),
             {{"p_A1b2C3d4", "ba7816b"}},
             bare("stale")},
        Case{"paragraph no longer in the document",
             bare_row("rendered", STORED),
             {{"p_other", "2cf24dba"}},
             bare("rendered")},
        Case{"no usable sidecar", bare_row("rendered", STORED), {}, bare("rendered")},
        // Paragraph ids are compared exactly too.
        Case{"id differs in letter case",
             bare_row("rendered", STORED),
             {{"p_a1b2c3d4", "2cf24dba"}},
             bare("rendered")},
        Case{"pending, text changed",
             bare_row("pending", STORED),
             {{"p_A1b2C3d4", "2cf24dba"}},
             bare("pending")},
        Case{"rendering, text changed",
             bare_row("rendering", STORED),
             {{"p_A1b2C3d4", "2cf24dba"}},
             bare("rendering")},
        Case{"error, text changed",
             bare_row("error", STORED),
             {{"p_A1b2C3d4", "2cf24dba"}},
             bare("error")},
        // Only the exact word "rendered" is checked.
        Case{"status in other letter case",
             bare_row("Rendered", STORED),
             {{"p_A1b2C3d4", "2cf24dba"}},
             bare("Rendered")},
        // A stored "stale" is not revived by text that matches again.
        Case{"stored stale, text matches",
             bare_row("stale", STORED),
             {{"p_A1b2C3d4", STORED}},
             bare("stale")}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tolvane::mcp_socket
