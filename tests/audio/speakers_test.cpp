// Speakers on a real project database: the upsert in place, the byte order of
// the list, the reading of stored values, the removal with the speaker's audio
// files, and the reference recording a save imports.

#include "audio/speakers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_files.hpp"
#include "audio/audio_project.hpp"
#include "audio/wav_bytes.hpp"
#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "support/captured_log.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::AudioProject;
using tolvane::testing::write_file;

class Speakers : public AudioProject {
protected:
    // Saves under the fixture's project and clock, whatever project_id the input carries. A failed
    // save is recorded as a test failure and yields an empty Speaker, so the caller goes on.
    Speaker save(SaveSpeakerInput input) {
        input.project_id = PROJECT;
        auto saved = save_speaker(input, m_clock);
        EXPECT_TRUE(saved.has_value()) << saved.error().display();
        return saved.value_or(Speaker{});
    }
};

TEST_F(Speakers, ResavingUpdatesInPlaceAndAbsentValuesClear) {
    const Speaker first = save({.name = "Nora", .voice = "warm", .speed = 1.5});
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_EQ(first.created_at, "2025-03-01T09:15:02.120+00:00");
    EXPECT_EQ(first.updated_at, first.created_at);
    add_audio_row("a1", first.id, "a1.wav");

    // Three seconds take the clock from 09:15:02.120 to 09:15:05.120, which tells updated_at from
    // created_at.
    m_clock.advance(std::chrono::seconds(3));
    // voice and speed are left out here: a save replaces the whole set of values and does not
    // merge, so both end up empty.
    const Speaker second = save({.id = first.id, .name = "Nora B"});
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.name, "Nora B");
    EXPECT_FALSE(second.voice);
    EXPECT_FALSE(second.speed);
    EXPECT_EQ(second.created_at, first.created_at);
    EXPECT_EQ(second.updated_at, "2025-03-01T09:15:05.120+00:00");
    // An update, not a delete and insert: the cascade has not taken the file's row.
    EXPECT_EQ(list_audio_files(PROJECT, first.id)->size(), 1u);
    EXPECT_EQ(count("speakers"), 1);
}

TEST_F(Speakers, AGivenIdThatIsNewCreatesTheSpeakerUnderIt) {
    EXPECT_EQ(save({.id = "chosen", .name = "Ode"}).id, "chosen");
    EXPECT_EQ(list_speakers(PROJECT)->at(0).id, "chosen");
}

TEST_F(Speakers, EveryValueRoundTripsAndAbsentOnesAreLeftOut) {
    // fx_trim_silence is not set and has no member in the text, while fx_normalize is set to false
    // and is written: absent and false stay distinct. The fractions are exact in binary, so they
    // print without rounding.
    const Speaker saved = save({.id = "s1",
                                .name = "Nora",
                                .voice = "__clone__",
                                .exaggeration = 0.5,
                                .cfg_weight = 0.25,
                                .mix_voice = "bright",
                                .mix_ratio = 0.75,
                                .speed = 1.0,
                                .color = "#ff0000",
                                .ref_audio_path = "ab.wav",
                                .fx_reverb_preset = "hall",
                                .fx_reverb_mix = 0.125,
                                .fx_presence_db = -3.0,
                                .fx_normalize = false});
    EXPECT_EQ(json::to_text(saved),
              R"({"id":"s1","projectId":"p1","name":"Nora","voice":"__clone__",)"
              R"("exaggeration":0.5,"cfgWeight":0.25,"mixVoice":"bright","mixRatio":0.75,)"
              R"("speed":1.0,"color":"#ff0000","refAudioPath":"ab.wav","fxReverbPreset":"hall",)"
              R"("fxReverbMix":0.125,"fxPresenceDb":-3.0,"fxNormalize":false,)"
              R"("createdAt":"2025-03-01T09:15:02.120+00:00",)"
              R"("updatedAt":"2025-03-01T09:15:02.120+00:00"})");
    // The list must reproduce what the save returned, so the answer of a save matches the stored
    // row.
    EXPECT_EQ(json::to_text(*list_speakers(PROJECT)), "[" + json::to_text(saved) + "]");
}

TEST_F(Speakers, ListIsInByteOrderOfNames) {
    EXPECT_TRUE(list_speakers(PROJECT)->empty());
    // B (0x42) and C (0x43) come before a (0x61). An order that ignored case would put alice
    // first.
    for (const char* name : {"alice", "Bob", "Carol"}) save({.name = name});
    const auto speakers = list_speakers(PROJECT);
    ASSERT_TRUE(speakers.has_value());
    std::vector<std::string> names;
    for (const Speaker& speaker : *speakers) names.push_back(speaker.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Carol", "alice"}));
}

// fails decides how expected is read: false, as a fragment to be found in the speaker's JSON;
// true, as the complete display text of the error.
struct StoredCase {
    std::string name;
    std::string column;
    std::string value;     // an SQL literal
    std::string expected;  // a JSON fragment of the speaker, or the error's display text
    bool fails = false;

    friend void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }
};

// Speakers is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class StoredValues : public Speakers, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValues, AreReadByTheirColumnsType) {
    const StoredCase& c = GetParam();
    add_speaker("s1", "Nora");
    // A column name cannot be a bound parameter, so the statement is put together as text. It
    // needs no WHERE, as s1 is the one row.
    sql("UPDATE speakers SET " + c.column + " = " + c.value);
    auto speakers = list_speakers(PROJECT);
    if (c.fails) {
        ASSERT_FALSE(speakers.has_value());
        EXPECT_EQ(speakers.error().display(), c.expected);
        return;
    }
    ASSERT_TRUE(speakers.has_value()) << speakers.error().display();
    EXPECT_NE(json::to_text(speakers->at(0)).find(c.expected), std::string::npos)
        << json::to_text(speakers->at(0));
}

// An index in a message is the column's zero-based place in the list's query, not in the table:
// speed is 8 there but 6 in a new table, so reordering that query changes these texts. 'fast' is
// not a number and stays text even in a REAL column. 4294967296 is 2^32, too large for 32 bits,
// and is refused, not truncated to 0 and read as false. 0.5 has no lossless integer form, so it
// stays a real.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredValues,
    ::testing::Values(
        StoredCase{"IntegerRealIsAFloat", "exaggeration", "2", R"("exaggeration":2.0)"},
        StoredCase{"NonZeroFlagIsTrue", "fx_trim_silence", "7", R"("fxTrimSilence":true)"},
        StoredCase{"ZeroFlagIsFalse", "fx_normalize", "0", R"("fxNormalize":false)"},
        StoredCase{"TextInARealColumn", "speed", "'fast'",
                   "Database error: Invalid column type Text at index: 8", true},
        // A TEXT column turns numbers into text; only a blob stays foreign.
        StoredCase{"BlobInATextColumn", "voice", "X'05'",
                   "Database error: Invalid column type Blob at index: 3", true},
        StoredCase{"FlagBeyond32Bits", "fx_normalize", "4294967296",
                   "Database error: Integer 4294967296 out of range at index 14", true},
        StoredCase{"RealFlag", "fx_normalize", "0.5",
                   "Database error: Invalid column type Real at index: 14", true}),
    [](const auto& test_case) { return test_case.param.name; });

TEST_F(Speakers, DeleteRemovesTheSpeakersFilesAndRowsOnly) {
    add_speaker("s1", "Nora");
    add_speaker("s2", "Ode");
    // Outside the audio folder. Its row leads to the removal of the moved.wav inside that folder,
    // while this file must survive.
    const fs::path elsewhere = m_data / "old-place" / "moved.wav";
    for (const fs::path& path : {audio("a1.wav"), audio("moved.wav"), audio("b1.wav"), elsewhere}) {
        write_file(path, "RIFF");
    }
    add_audio_row("a1", "s1", "a1.wav");
    // Only the last component counts: the file is looked for in the audio folder.
    add_audio_row("a2", "s1", elsewhere.string());
    // No such file exists: a recording already gone must not stop the deletion.
    add_audio_row("a3", "s1", "gone.wav");
    // A stored name without a file name never reaches the folder itself.
    add_audio_row("a4", "s1", "sub/..");
    add_audio_row("b1", "s2", "b1.wav");
    // A paragraph that names s1 as its speaker, to show that its row outlives the speaker.
    sql("INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
        "speaker_id, created_at, updated_at) VALUES ('p', ?1, 'ch.md', 'para', 'h', 's1', 'x', "
        "'x')",
        PROJECT);

    ASSERT_TRUE(delete_speaker(PROJECT, "s1"));
    EXPECT_FALSE(fs::exists(audio("a1.wav")));
    EXPECT_FALSE(fs::exists(audio("moved.wav")));
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::exists(audio("b1.wav")));
    // Five rows were added; the four of s1 are gone and b1 stays.
    EXPECT_EQ(count("audio_files"), 1);
    EXPECT_EQ(count("speakers"), 1);
    EXPECT_EQ(count("paragraph_audio"), 1);

    // Deleting an unknown id counts as success and changes nothing.
    EXPECT_TRUE(delete_speaker(PROJECT, "nobody"));
    EXPECT_EQ(count("speakers"), 1);
}

TEST_F(Speakers, AStoredNameWithoutAFileNameLeavesTheAudioFolderAlone) {
    add_speaker("s1", "Nora");
    // Each string serves as row id and as stored path. Joined to the audio folder, the empty one
    // and . would name the folder itself, .. its parent and / the root of the file system, so such
    // a name must lead to no removal at all.
    for (const char* stored : {"", ".", "..", "sub/..", "/"}) add_audio_row(stored, "s1", stored);
    // Created here because no recording was written; without it the check below would have nothing
    // to find.
    fs::create_directories(paths::project_audio_dir(PROJECT));
    ASSERT_TRUE(delete_speaker(PROJECT, "s1"));
    EXPECT_TRUE(fs::is_directory(paths::project_audio_dir(PROJECT)));
    EXPECT_EQ(count("audio_files"), 0);
}

TEST_F(Speakers, AProjectWithoutADatabaseFailsEveryCommand) {
    const std::string expected = "Not found: Project database not found for 'nope'";
    // Saving, too, reports the missing database and does not create one, or the two calls after it
    // would not fail with the same text.
    EXPECT_EQ(save_speaker({.project_id = "nope", .name = "N"}, m_clock).error().display(),
              expected);
    EXPECT_EQ(list_speakers("nope").error().display(), expected);
    EXPECT_EQ(delete_speaker("nope", "s1").error().display(), expected);
}

class SpeakerReference : public Speakers {
protected:
    fs::path voices() const { return paths::voices_dir(); }
    std::vector<std::string> voice_files() const {
        std::vector<std::string> names;
        std::error_code error;
        // The error_code overload turns a missing folder into an empty range where the other one
        // would throw. metadata.json is left out because it is not a recording.
        for (const auto& entry : fs::directory_iterator(voices(), error)) {
            if (entry.path().filename() != "metadata.json")
                names.push_back(entry.path().filename());
        }
        return names;
    }
};

TEST_F(SpeakerReference, ABareNameIsStoredAsItIsAndNothingCopied) {
    // abc.wav does not exist, yet the save succeeds: a bare name is not required to be in the
    // voices folder.
    EXPECT_EQ(save({.name = "N", .ref_audio_path = "abc.wav"}).ref_audio_path, "abc.wav");
    EXPECT_FALSE(fs::exists(voices()));
}

TEST_F(SpeakerReference, APathIsImportedAndStoredByItsNewName) {
    const fs::path source = m_data / "in" / "Narrator.wav";
    write_file(source, testing::silent_wav(1, 1, 8000, 16, 8000 * 6));
    const Speaker saved = save({.name = "N", .ref_audio_path = source.string()});
    ASSERT_TRUE(saved.ref_audio_path);
    // A 36-character id plus .wav, the same form import_ref_audio gives.
    EXPECT_EQ(saved.ref_audio_path->size(), 40u);
    EXPECT_TRUE(saved.ref_audio_path->ends_with(".wav"));
    EXPECT_EQ(voice_files(), std::vector<std::string>{*saved.ref_audio_path});
}

// A speaker saved with a recording that was never kept would answer success and point
// at a file outside the voices folder: the save is refused with the import's reason,
// and the speaker stays as it was.
TEST_F(SpeakerReference, AFailedImportRefusesTheSaveAndLeavesTheSpeaker) {
    const fs::path not_wav = m_data / "in" / "notes.wav";
    write_file(not_wav, "plain text, not a recording");
    const fs::path one_hertz = m_data / "in" / "one_hertz.wav";
    write_file(one_hertz, testing::silent_wav(1, 1, 1, 16, 2000));
    // A bare name needs no import, so the starting state is set without touching the voices
    // folder.
    const Speaker before = save({.name = "N", .ref_audio_path = "kept.wav"});
    struct Case {
        std::string path;
        std::string error;
    };
    for (const Case& c :
         {Case{(m_data / "in" / "missing.wav").string(),
               "failed to copy ref audio: No such file or directory (os error 2)"},
          // A recording validate_ref_audio refuses is refused in its words.
          Case{not_wav.string(), "Not a valid WAV file. Please select a .wav audio file."},
          Case{one_hertz.string(),
               "Unsupported format (1 Hz sample rate). Please use a recording of 8000 to 384000 "
               "Hz."}}) {
        // Captured anew for every case, so a line logged for an earlier one cannot satisfy the
        // check.
        tolvane::testing::CapturedLog log("off,speaker=warn");
        // The name changes too, from N to M. Finding N again after the loop shows that nothing of
        // a refused save was kept.
        const auto saved = save_speaker({.project_id = std::string(PROJECT),
                                         .id = before.id,
                                         .name = "M",
                                         .ref_audio_path = c.path},
                                        m_clock);
        ASSERT_FALSE(saved.has_value()) << c.path;
        // The missing file also counts as InvalidInput here. The display text puts a prefix before
        // the import's reason, whereas the log line carries the reason bare.
        EXPECT_EQ(saved.error().kind(), AppErrorKind::InvalidInput) << c.path;
        EXPECT_EQ(saved.error().display(), "Invalid input: " + c.error);
        EXPECT_NE(log.text().find("[WARN] [speaker] failed to copy ref audio error=" + c.error),
                  std::string::npos)
            << log.text();
    }
    const auto listed = list_speakers(PROJECT);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "N");
    EXPECT_EQ(listed->front().ref_audio_path, "kept.wav");
    EXPECT_TRUE(voice_files().empty());
}

}  // namespace
}  // namespace tolvane::audio
