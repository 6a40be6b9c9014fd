// The fixed JSON forms of the chat, narration and export records: key order,
// key case, and whether an absent value is left out or written as null.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/records.hpp"
#include "chat_records/records.hpp"
#include "export/records.hpp"
#include "infra/json/codec.hpp"

namespace tolvane {
namespace {

// JSON has no way to write NaN or infinity, so a double can hold these two while the text cannot.
// The cases below expect null for them, even for a field whose key is left out when it is unset.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double INFINITE = std::numeric_limits<double>::infinity();

struct FormCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    std::string name;
    std::string written;
    std::string expected;
};

// Leaves four fields unset, and they do not behave alike: headingContext, charOffset and distance
// are then written as null, while contentSize loses its key altogether.
chat::RagSource bare_source() {
    return {.index = -1, .source_type = "file", .source_id = "ch1.md", .snippet = "It rained."};
}

// The argument decides between three forms: nullopt leaves rag_sources out, an empty vector writes
// it as [], and a filled one writes its objects. The message's own keys stay in snake case while
// those inside a source are camel case, so one text holds both.
chat::ChatMessage message(std::optional<std::vector<chat::RagSource>> sources) {
    return {.id = "m1",
            .conversation_id = "c1",
            .role = "assistant",
            .content = "Hi",
            .created_at = "2025-03-01T09:00:00+00:00",
            .rag_sources = std::move(sources)};
}

// Sets no sort_order, yet the required-only case expects "sortOrder":0. That field is written at
// its default, unlike speaker_id or file_size, whose keys are missing until they have a value.
audio::ParagraphAudio bare_paragraph() {
    return {.id = "a1",
            .project_id = "p1",
            .file_path = "ch1.md",
            .paragraph_id = "p_abcdefgh",
            .text_hash = "0a1b2c3d",
            .status = "pending",
            .created_at = "t0",
            .updated_at = "t1"};
}

// The zero file_size is a real value and must appear as "fileSize":0, because a key is dropped for
// an absent value, not for a zero. The duration stays unset, so durationSecs has no key in this
// form.
audio::AudioFile bare_audio_file() {
    return {.id = "f1",
            .project_id = "p1",
            .speaker_id = "s1",
            .prompt_text = "Hello",
            .file_path = "audio/f1.wav",
            .file_size = 0,
            .format = "wav",
            .created_at = "t0"};
}

// The fuller records start as copies of a bare one, so a case differs from it only by what is set
// here. All changes have to come before the returned table, which turns the records into text as
// it is built.
std::vector<FormCase> form_cases() {
    chat::RagSource full_source = bare_source();
    full_source.heading_context = "Chapter 1";
    full_source.char_offset = -5;
    full_source.distance = 0.25;
    // This is 2^64 - 1, the largest unsigned 64-bit value. A double would round it to
    // 18446744073709551616, so the exact digits in the expected text show that the number is
    // written as an integer.
    full_source.content_size = 18'446'744'073'709'551'615ull;
    chat::RagSource non_finite = bare_source();
    // Comes out as null, the same text an unset distance gives, so the two cannot be told apart
    // once written.
    non_finite.distance = INFINITE;

    audio::Speaker speaker{
        .id = "s1", .project_id = "p1", .name = "Narrator", .created_at = "t0", .updated_at = "t1"};
    // Copied while speaker still has only its required fields. A false flag and a speed of 1.0 are
    // set values, so both keys have to appear; a writer that dropped false or default-looking
    // values would fail here.
    audio::Speaker flags_false = speaker;
    flags_false.fx_normalize = false;
    flags_false.speed = 1.0;
    audio::Speaker all_set = speaker;
    all_set.voice = "am_michael";
    all_set.exaggeration = 0.5;
    all_set.cfg_weight = 0.3;
    all_set.mix_voice = "af_sky";
    all_set.mix_ratio = 0.1;
    all_set.speed = 1.25;
    all_set.color = "#ff0000";
    all_set.ref_audio_path = "voices/ref.wav";
    all_set.fx_reverb_preset = "hall";
    all_set.fx_reverb_mix = 0.2;
    all_set.fx_presence_db = -1.5;
    all_set.fx_normalize = true;
    all_set.fx_trim_silence = false;

    audio::ParagraphAudio full_paragraph = bare_paragraph();
    full_paragraph.speaker_id = "s1";
    full_paragraph.audio_file_path = "p_abcdefgh.wav";
    full_paragraph.file_size = 4096;
    full_paragraph.duration_secs = 1.5;
    // Holds JSON, but as plain text: it is written as one string with its quotes escaped, not as a
    // nested array. A reader has to parse it a second time to reach the timings.
    full_paragraph.word_timings = R"([{"w":"It","s":0}])";
    full_paragraph.error_message = "none";
    full_paragraph.rendered_at = "t2";
    full_paragraph.pause_after_secs = 0.75;
    full_paragraph.override_text = "It poured.";
    full_paragraph.sort_order = -3;

    audio::AudioFile nan_duration = bare_audio_file();
    // The field has three written states: unset, durationSecs has no key; set to 2.0, it is a
    // number; set to NaN, the key is there with null. It counts as present because it holds a
    // double, whatever that double is.
    nan_duration.duration_secs = NOT_A_NUMBER;
    audio::AudioFile full_audio_file = bare_audio_file();
    full_audio_file.file_size = 123;
    full_audio_file.duration_secs = 2.0;
    full_audio_file.speaker_name = "Narrator";
    full_audio_file.voice = "am_michael";
    full_audio_file.exaggeration = 0.5;
    full_audio_file.cfg_weight = 0.3;
    full_audio_file.mix_voice = "af_sky";
    full_audio_file.mix_ratio = 0.1;
    full_audio_file.speed = 0.9;

    const export_::ExportableTrack bare_track{.paragraph_id = "p_abcdefgh", .status = "pending"};
    const export_::ExportableTrack full_track{.paragraph_id = "p_abcdefgh",
                                              .audio_file_path = "p_abcdefgh.wav",
                                              .duration_secs = 1.5,
                                              .pause_after_secs = 0.5,
                                              .status = "rendered"};

    // Whole texts are compared, so key order and the lack of spaces are part of each case.
    // Adjacent raw literals are joined with nothing between them, so a comma at a break has to be
    // inside a literal. Conversation and PdfExportableFile are filled by position: swapping two
    // string members in their declaration would still compile but put values under the wrong keys.
    // A file's tracks, hasAudio and trackCount are written even when not set, as [], false and 0.
    return {
        {"Conversation",
         json::to_text(chat::Conversation{"c1", "p1", "Plot", "creative", "t0", "t1"}),
         R"({"id":"c1","project_id":"p1","title":"Plot","writing_style":"creative",)"
         R"("created_at":"t0","updated_at":"t1"})"},
        {"ChatMessageWithoutSources", json::to_text(message(std::nullopt)),
         R"({"id":"m1","conversation_id":"c1","role":"assistant","content":"Hi",)"
         R"("created_at":"2025-03-01T09:00:00+00:00"})"},
        {"ChatMessageWithEmptySources", json::to_text(message(std::vector<chat::RagSource>{})),
         R"({"id":"m1","conversation_id":"c1","role":"assistant","content":"Hi",)"
         R"("created_at":"2025-03-01T09:00:00+00:00","rag_sources":[]})"},
        {"ChatMessageHoldsCamelCaseSources", json::to_text(message(std::vector{bare_source()})),
         R"({"id":"m1","conversation_id":"c1","role":"assistant","content":"Hi",)"
         R"("created_at":"2025-03-01T09:00:00+00:00","rag_sources":[{"index":-1,)"
         R"("sourceType":"file","sourceId":"ch1.md","headingContext":null,)"
         R"("snippet":"It rained.","charOffset":null,"distance":null}]})"},
        {"RagSourceFull", json::to_text(full_source),
         R"({"index":-1,"sourceType":"file","sourceId":"ch1.md","headingContext":"Chapter 1",)"
         R"("snippet":"It rained.","charOffset":-5,"distance":0.25,)"
         R"("contentSize":18446744073709551615})"},
        {"RagSourceNonFiniteDistance", json::to_text(non_finite),
         R"({"index":-1,"sourceType":"file","sourceId":"ch1.md","headingContext":null,)"
         R"("snippet":"It rained.","charOffset":null,"distance":null})"},
        {"SpeakerRequiredOnly", json::to_text(speaker),
         R"({"id":"s1","projectId":"p1","name":"Narrator","createdAt":"t0","updatedAt":"t1"})"},
        {"SpeakerFalseFlagIsWritten", json::to_text(flags_false),
         R"({"id":"s1","projectId":"p1","name":"Narrator","speed":1.0,"fxNormalize":false,)"
         R"("createdAt":"t0","updatedAt":"t1"})"},
        {"SpeakerFull", json::to_text(all_set),
         R"({"id":"s1","projectId":"p1","name":"Narrator","voice":"am_michael",)"
         R"("exaggeration":0.5,"cfgWeight":0.3,"mixVoice":"af_sky","mixRatio":0.1,)"
         R"("speed":1.25,"color":"#ff0000","refAudioPath":"voices/ref.wav",)"
         R"("fxReverbPreset":"hall","fxReverbMix":0.2,"fxPresenceDb":-1.5,)"
         R"("fxNormalize":true,"fxTrimSilence":false,"createdAt":"t0","updatedAt":"t1"})"},
        {"ParagraphAudioRequiredOnly", json::to_text(bare_paragraph()),
         R"({"id":"a1","projectId":"p1","filePath":"ch1.md","paragraphId":"p_abcdefgh",)"
         R"("textHash":"0a1b2c3d","status":"pending","sortOrder":0,"createdAt":"t0",)"
         R"("updatedAt":"t1"})"},
        {"ParagraphAudioFull", json::to_text(full_paragraph),
         R"({"id":"a1","projectId":"p1","filePath":"ch1.md","paragraphId":"p_abcdefgh",)"
         R"("textHash":"0a1b2c3d","status":"pending","speakerId":"s1",)"
         R"("audioFilePath":"p_abcdefgh.wav","fileSize":4096,"durationSecs":1.5,)"
         R"("wordTimings":"[{\"w\":\"It\",\"s\":0}]","errorMessage":"none",)"
         R"("renderedAt":"t2","pauseAfterSecs":0.75,"overrideText":"It poured.",)"
         R"("sortOrder":-3,"createdAt":"t0","updatedAt":"t1"})"},
        {"AudioFileRequiredOnly", json::to_text(bare_audio_file()),
         R"({"id":"f1","projectId":"p1","speakerId":"s1","promptText":"Hello",)"
         R"("filePath":"audio/f1.wav","fileSize":0,"format":"wav","createdAt":"t0"})"},
        {"AudioFileNonFiniteDuration", json::to_text(nan_duration),
         R"({"id":"f1","projectId":"p1","speakerId":"s1","promptText":"Hello",)"
         R"("filePath":"audio/f1.wav","fileSize":0,"durationSecs":null,"format":"wav",)"
         R"("createdAt":"t0"})"},
        {"AudioFileFull", json::to_text(full_audio_file),
         R"({"id":"f1","projectId":"p1","speakerId":"s1","promptText":"Hello",)"
         R"("filePath":"audio/f1.wav","fileSize":123,"durationSecs":2.0,"format":"wav",)"
         R"("createdAt":"t0","speakerName":"Narrator","voice":"am_michael",)"
         R"("exaggeration":0.5,"cfgWeight":0.3,"mixVoice":"af_sky","mixRatio":0.1,)"
         R"("speed":0.9})"},
        {"ExportableTrackRequiredOnly", json::to_text(bare_track),
         R"({"paragraphId":"p_abcdefgh","status":"pending"})"},
        {"ExportableFileWithoutTracks",
         json::to_text(export_::ExportableFile{.file_path = "ch1.md",
                                               .file_name = "ch1",
                                               .chapter_name = "One",
                                               .chapter_order = -1,
                                               .total_duration_secs = NOT_A_NUMBER}),
         R"({"filePath":"ch1.md","fileName":"ch1","chapterName":"One","chapterOrder":-1,)"
         R"("tracks":[],"totalDurationSecs":null,"hasAudio":false,"trackCount":0})"},
        {"ExportableFileWithTracks",
         json::to_text(export_::ExportableFile{.file_path = "ch1.md",
                                               .file_name = "ch1",
                                               .chapter_name = "One",
                                               .chapter_order = 2,
                                               .tracks = {full_track, bare_track},
                                               .total_duration_secs = 2.0,
                                               .has_audio = true,
                                               .track_count = 2}),
         R"({"filePath":"ch1.md","fileName":"ch1","chapterName":"One","chapterOrder":2,)"
         R"("tracks":[{"paragraphId":"p_abcdefgh","audioFilePath":"p_abcdefgh.wav",)"
         R"("durationSecs":1.5,"pauseAfterSecs":0.5,"status":"rendered"},)"
         R"({"paragraphId":"p_abcdefgh","status":"pending"}],"totalDurationSecs":2.0,)"
         R"("hasAudio":true,"trackCount":2})"},
        {"PdfExportableFile",
         json::to_text(export_::PdfExportableFile{"notes/a.md", "a", 1234, "markdown"}),
         R"({"filePath":"notes/a.md","fileName":"a","wordCount":1234,"fileType":"markdown"})"},
    };
}

class JsonForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(JsonForms, WritesTheFixedForm) {
    EXPECT_EQ(GetParam().written, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Records, JsonForms, ::testing::ValuesIn(form_cases()),
                         [](const auto& param_info) { return param_info.param.name; });

// A plain TEST can share the suite's name because the table's tests run under the prefix Records/.
// A filter of JsonForms.* therefore picks this test alone.
TEST(JsonForms, StoredSourcesReadBack) {
    // The messages table keeps a message's sources as this compact text.
    const std::vector<chat::RagSource> sources{bare_source()};
    // Reading has to accept the nulls of the bare source and its missing contentSize, and writing
    // the result again must give the same text.
    auto read = json::from_text<std::vector<chat::RagSource>>(json::to_text(sources));
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(json::to_text(*read), json::to_text(sources));
}

}  // namespace
}  // namespace tolvane
