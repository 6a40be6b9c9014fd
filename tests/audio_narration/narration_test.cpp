/*
 * Runs whole narrations against the fixture's scripted engines and effects, then compares the
 * returned result, the stored row, the log and the files on disk. The tests follow a narration's
 * path: speaker lookup, choice of engine, raw file, final pass with its fallbacks, and the row's
 * closing status. Parameterised suites cover the fallbacks, the silent takes and the failures,
 * with one table entry for each arrangement. The last tests cover the paragraph locks, which make
 * narrations of one paragraph take turns.
 */
#include "audio_narration/paragraph_narration.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "audio/paragraph_audio.hpp"
#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "narration_fixture.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

// An unreadable file reads as an empty string, so a comparison with real WAV bytes fails as an
// ordinary expectation.
std::string read(const fs::path& path) {
    auto bytes = read_file_bytes(path);
    return bytes ? *bytes : std::string();
}

TEST_F(NarrationTest, ZarozavVoiceRendersTheRowWithRawAndFinalFiles) {
    // Has to exist before the narration starts, as the log lines are checked at the end.
    testing::CapturedLog log("off,tts=info");
    auto narrated = narrate(input());
    ASSERT_TRUE(narrated) << narrated.error().text;

    ASSERT_EQ(m_zarozav_requests.size(), 1u);
    EXPECT_EQ(m_zarozav_requests[0].text, "Hello there.");
    EXPECT_EQ(m_zarozav_requests[0].voice, "af_heart");
    EXPECT_EQ(m_zarozav_requests[0].mix_voice, std::nullopt);
    // The speaker has no mix voice, ratio or speed. The engine is given 0 and 1 for the missing
    // numbers, while the effects configuration below keeps the missing speed as null.
    EXPECT_EQ(m_zarozav_requests[0].mix_ratio, 0.0F);
    EXPECT_EQ(m_zarozav_requests[0].speed, 1.0F);
    ASSERT_EQ(m_effects_configs.size(), 1u);
    // Compared as text, so key order matters as well as values, and settings that are not set must
    // appear as null.
    EXPECT_EQ(m_effects_configs[0],
              R"({"speed":null,"reverbPreset":null,"reverbMix":null,"presenceDb":null,)"
              R"("normalize":null,"trimSilence":null})");

    const std::string final_name = narrated->id + ".wav";
    // Both files take their names from the row's id, not from the paragraph id. The raw name sorts
    // first because 'r' comes before 'w'.
    EXPECT_EQ(audio_files(), (std::vector<std::string>{narrated->id + ".raw.wav", final_name}));
    EXPECT_EQ(read(audio_dir() / (narrated->id + ".raw.wav")), m_zarozav_wav);
    EXPECT_EQ(read(audio_dir() / final_name), wav_of(44100, 44100));

    EXPECT_EQ(narrated->status, "rendered");
    EXPECT_EQ(narrated->audio_file_path, (audio_dir() / final_name).string());
    // Size and duration describe the final file, not the engine's take: 44100 samples at 44100
    // make 1.0 second, while the raw 2400 samples at 24000 would make 0.1.
    EXPECT_EQ(narrated->file_size, static_cast<std::int64_t>(wav_of(44100, 44100).size()));
    EXPECT_EQ(narrated->duration_secs, 1.0);
    EXPECT_EQ(narrated->error_message, std::nullopt);
    // No row existed before, so the request's own text is stored here; a row that already has an
    // override keeps it, as a later test shows.
    EXPECT_EQ(narrated->override_text, "Hello there.");
    EXPECT_EQ(narrated->speaker_id, "s1");
    EXPECT_EQ(narrated->text_hash, "abcd0123");
    EXPECT_EQ(narrated->sort_order, 0);
    EXPECT_EQ(narrated->rendered_at, "2023-11-14T22:13:20+00:00");
    EXPECT_EQ(narrated->rendered_at, narrated->updated_at);

    const std::string text = log.text();
    // text_len is the length of "Hello there.", 12 characters.
    EXPECT_NE(text.find("generate_paragraph_tts paragraph_id=p_1 text_len=12 voice=af_heart"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("generated via Zarozav bytes=" + std::to_string(m_zarozav_wav.size())),
              std::string::npos);
    EXPECT_NE(text.find("audio effects applied paragraph_id=p_1"), std::string::npos);
    EXPECT_NE(text.find("paragraph audio saved paragraph_id=p_1 file=" + final_name),
              std::string::npos);
}

TEST_F(NarrationTest, SpeakerSettingsReachTheEngineAndTheEffects) {
    add_speaker({.voice = "af_heart", .mix_voice = "bf_emma", .mix_ratio = 0.25, .speed = 1.5});
    // Has to follow add_speaker, which replaces the whole row and would drop these columns. The
    // values probe the conversion to JSON: the quotes must be escaped, the integer 3 becomes 3.0,
    // and the flags 7 and 0 become true and false.
    sql("UPDATE speakers SET fx_reverb_preset = 'hall \"big\"', fx_reverb_mix = 0.5, "
        "fx_presence_db = 3, fx_normalize = 7, fx_trim_silence = 0");
    ASSERT_TRUE(narrate(input()));
    ASSERT_EQ(m_zarozav_requests.size(), 1u);
    EXPECT_EQ(m_zarozav_requests[0].mix_voice, "bf_emma");
    // 0.25 and 1.5 are exact in binary, so the step from the stored double to the engine's float
    // loses nothing and plain equality holds.
    EXPECT_EQ(m_zarozav_requests[0].mix_ratio, 0.25F);
    EXPECT_EQ(m_zarozav_requests[0].speed, 1.5F);
    EXPECT_EQ(m_effects_configs.at(0),
              R"({"speed":1.5,"reverbPreset":"hall \"big\"","reverbMix":0.5,"presenceDb":3.0,)"
              R"("normalize":true,"trimSilence":false})");
}

TEST_F(NarrationTest, CloneVoiceSpeaksWithTheReferenceUnderTheHeavySlot) {
    add_speaker({.voice = "__clone__", .ref_audio_path = "ann.wav"});
    testing::write_file(paths::voices_dir() / "ann.wav", wav_of(100, 24000));
    // Replaces the fixture's job in order to look at the slot count from inside the engine call:
    // the slot must be held while the codec works and given back once the narration is over.
    m_services.engines.codec_job = [this](const fs::path& reference, std::string_view text) {
        m_references.push_back(reference);
        EXPECT_EQ(text, "Hello there.");
        EXPECT_EQ(*m_slots_held, 1);
        return TextResult<std::string>(m_codec_wav);
    };
    auto narrated = narrate(input());
    ASSERT_TRUE(narrated) << narrated.error().text;
    EXPECT_EQ(m_references, std::vector<fs::path>{paths::voices_dir() / "ann.wav"});
    EXPECT_EQ(m_slot_requests, 1);
    EXPECT_EQ(*m_slots_held, 0);
    EXPECT_TRUE(m_zarozav_requests.empty());
    EXPECT_EQ(read(audio_dir() / (narrated->id + ".raw.wav")), m_codec_wav);
    EXPECT_EQ(narrated->status, "rendered");
}

TEST_F(NarrationTest, EnhancementOffUsesThePlainConversion) {
    switch_enhancement_off();
    auto narrated = narrate(input());
    ASSERT_TRUE(narrated) << narrated.error().text;
    EXPECT_TRUE(m_effects_configs.empty());
    EXPECT_EQ(m_normalize_calls, 1);
    // 22050 samples at 44100 make 0.5 seconds, the mark of the plain conversion. Since enhancement
    // was switched off on purpose, this is no fallback and the row carries no note.
    EXPECT_EQ(narrated->duration_secs, 0.5);
    EXPECT_EQ(narrated->error_message, std::nullopt);
}

// How the final pass falls back, and how the rendered row says so.
struct FallbackCase {
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    bool enhancement;
    bool effects_fail;
    bool conversion_fails;
    std::string final_bytes;  // what the final file holds: "raw", "effects", "plain"
    // The exact error_message of the rendered row; empty when nothing fell back.
    std::optional<std::string> note;
    // Number of [WARN] lines, one for each pass that failed: 2 when effects and conversion both
    // fail.
    int warnings;
};

class FinalPassFallback : public NarrationTest,
                          public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FinalPassFallback, RowIsRenderedAndSaysWhatFellBack) {
    const FallbackCase& c = GetParam();
    if (!c.enhancement) {
        switch_enhancement_off();
    }
    if (c.effects_fail) {
        m_services.effects.apply_effects = [](const fs::path&, const fs::path& output,
                                              std::string_view) -> TextResult<void> {
            // Leaves partial output before failing, so the test also shows that these bytes do not
            // end up in the final file.
            testing::write_file(output, "half-written");
            return std::unexpected("reverb exploded");
        };
    }
    if (c.conversion_fails) {
        m_services.effects.normalize_44k = [](const fs::path&,
                                              const fs::path& output) -> TextResult<void> {
            testing::write_file(output, "half-written");
            return std::unexpected("resample failed.");
        };
    }
    testing::CapturedLog log("off,tts=warn");
    auto narrated = narrate(input());
    ASSERT_TRUE(narrated) << narrated.error().text;
    EXPECT_EQ(narrated->status, "rendered");
    EXPECT_EQ(narrated->error_message, c.note);
    // A value other than "raw" or "effects" counts as the plain conversion.
    const std::string expected = c.final_bytes == "raw"       ? m_zarozav_wav
                                 : c.final_bytes == "effects" ? wav_of(44100, 44100)
                                                              : wav_of(22050, 44100);
    EXPECT_EQ(read(audio_dir() / (narrated->id + ".wav")), expected);
    EXPECT_EQ(narrated->file_size, static_cast<std::int64_t>(expected.size()));
    std::size_t lines = 0;
    // Stepping one past each hit keeps the search from finding the same line again; npos ends the
    // loop before the step is taken.
    for (std::size_t at = 0; (at = log.text().find("[WARN]", at)) != std::string::npos; ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(c.warnings)) << log.text();
    if (c.effects_fail) {
        EXPECT_NE(log.text().find("audio effects failed, applying quality floor paragraph_id=p_1 "
                                  "error=reverb exploded"),
                  std::string::npos);
    }
    if (c.conversion_fails) {
        EXPECT_NE(log.text().find("resample failed, copying raw audio paragraph_id=p_1 "
                                  "error=resample failed."),
                  std::string::npos);
    }
}

// With enhancement on, the order is effects, then plain conversion, then a copy of the raw file;
// with it off, the conversion comes first. A failure moves the render one step down and adds one
// warning. The notes quote the pass's error unchanged, which is why some end in a full stop and
// one does not.
const FallbackCase FALLBACK_CASES[] = {
    {"EffectsApplied", true, false, false, "effects", std::nullopt, 0},
    {"EffectsFailConversionUsed", true, true, false, "plain",
     "Audio effects failed, plain conversion used: reverb exploded", 1},
    {"BothFailRawCopied", true, true, true, "raw",
     "Audio effects failed (reverb exploded) and so did the conversion, raw audio copied: "
     "resample failed.",
     2},
    {"EnhancementOffConversionFailsRawCopied", false, false, true, "raw",
     "Conversion failed, raw audio copied: resample failed.", 1},
};
INSTANTIATE_TEST_SUITE_P(Passes, FinalPassFallback, ::testing::ValuesIn(FALLBACK_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(NarrationTest, FailedFinalPassLeavesThePreviousFinalFileWhole) {
    auto first = narrate(input());
    ASSERT_TRUE(first) << first.error().text;
    // Kept from a good render, so that the second, failing one can be shown not to touch it.
    const std::string before = read(audio_dir() / (first->id + ".wav"));

    m_services.effects.apply_effects = [](const fs::path&, const fs::path& output,
                                          std::string_view) -> TextResult<void> {
        testing::write_file(output, "garbage");
        return std::unexpected("reverb exploded");
    };
    // The conversion leaves something the raw copy cannot overwrite.
    m_services.effects.normalize_44k = [](const fs::path&,
                                          const fs::path& output) -> TextResult<void> {
        // A directory cannot be created where a file already lies, and the effects have just
        // written garbage, so the path is cleared first. The directory then makes the raw copy
        // fail as well, which is the one way left for the final pass to fail as a whole.
        fs::remove(output);
        fs::create_directory(output);
        return std::unexpected("resample failed.");
    };
    auto second = narrate(input());
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().text.starts_with("Failed to copy raw audio: "))
        << second.error().text;
    // The old bytes survive although all three steps failed, so the passes cannot have been
    // writing straight to the final name. The file list below shows that their leftovers, the
    // directory included, are gone too.
    EXPECT_EQ(read(audio_dir() / (first->id + ".wav")), before);
    EXPECT_EQ(audio_files(),
              (std::vector<std::string>{first->id + ".raw.wav", first->id + ".wav"}));
    EXPECT_EQ(row("p_1")->status, "error");
    EXPECT_EQ(row("p_1")->error_message, second.error().text);
}

// A final pass that leaves no samples (Trim Silence over a silent take, an
// engine that spoke nothing) is a failed render, not a rendered row.
struct SilentCase {
    const char* name;
    // Runs between the two narrations, so the first one renders normally and leaves a final file
    // to protect.
    std::function<void(NarrationTest&)> arrange;
};

class SilentNarration : public NarrationTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentNarration, FailsOnTheRowAndKeepsThePreviousFinalFile) {
    auto first = narrate(input());
    ASSERT_TRUE(first) << first.error().text;
    const std::string before = read(audio_dir() / (first->id + ".wav"));

    GetParam().arrange(*this);
    auto second = narrate(input());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().text, "This paragraph produced no audio");
    const auto stored = row("p_1");
    ASSERT_TRUE(stored);
    // The row reports the failure even though the earlier final file still exists.
    EXPECT_EQ(stored->status, "error");
    EXPECT_EQ(stored->error_message, "This paragraph produced no audio");
    EXPECT_EQ(read(audio_dir() / (first->id + ".wav")), before);
    EXPECT_EQ(audio_files(),
              (std::vector<std::string>{first->id + ".raw.wav", first->id + ".wav"}));
}

// Reports success and writes an encoded WAV with zero samples, so the narration has to notice the
// silence in the output itself, not in the result of the pass.
TextResult<void> write_silence(const fs::path& output) {
    testing::write_file(output, wav_of(0, 44100));
    return {};
}

// The three entries reach silence by each way a final file can come about: effects, plain
// conversion and raw copy.
const SilentCase SILENT_CASES[] = {
    {"EffectsTrimmedEverything",
     [](NarrationTest& t) {
         t.m_services.effects.apply_effects = [](const fs::path&, const fs::path& output,
                                                 std::string_view) {
             return write_silence(output);
         };
     }},
    {"PlainConversionOfNothing",
     [](NarrationTest& t) {
         t.switch_enhancement_off();
         t.m_services.effects.normalize_44k = [](const fs::path&, const fs::path& output) {
             return write_silence(output);
         };
     }},
    {"RawCopyOfNothing",
     [](NarrationTest& t) {
         // Not an empty string: the WAV still has its header, so it gets past the check that
         // answers "TTS engine produced empty audio" and fails only after the final pass.
         t.m_zarozav_wav = wav_of(0, 24000);
         t.switch_enhancement_off();
         t.m_services.effects.normalize_44k = [](const fs::path&,
                                                 const fs::path&) -> TextResult<void> {
             return std::unexpected("resample failed.");
         };
     }},
};
INSTANTIATE_TEST_SUITE_P(Passes, SilentNarration, ::testing::ValuesIn(SILENT_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(NarrationTest, DuplicatedDocumentsNeverShareAFile) {
    auto original = narrate(input("p_1", "doc.md"));
    ASSERT_TRUE(original) << original.error().text;
    const std::string original_bytes = read(*original->audio_file_path);
    // A take of another length. The scripted effects write the same final bytes for both
    // documents, so only the raw files can show one narration overwriting the other.
    m_zarozav_wav = wav_of(1200, 24000);
    auto copy = narrate(input("p_1", "doc copy.md"));
    ASSERT_TRUE(copy) << copy.error().text;

    EXPECT_NE(copy->audio_file_path, original->audio_file_path);
    EXPECT_EQ(read(*original->audio_file_path), original_bytes);
    EXPECT_EQ(read(audio_dir() / (original->id + ".raw.wav")), wav_of(2400, 24000));

    // Resetting the copy removes the copy's audio and must leave that of the original, although
    // both rows carry paragraph id p_1.
    ASSERT_TRUE(reset_paragraph_audio(m_id, "p_1", "doc copy.md", m_clock));
    EXPECT_TRUE(fs::exists(*original->audio_file_path));
    EXPECT_FALSE(fs::exists(*copy->audio_file_path));
}

TEST_F(NarrationTest, ReplacedFileOfAnOlderRowGoesUnlessAnotherRowNamesIt) {
    // p_1.wav is named by r1 alone, while p_2.wav is named by r2 and also by r3 in another
    // document.
    sql("INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, status, "
        "audio_file_path, created_at, updated_at) VALUES ('r1', 'p1', 'doc.md', 'p_1', 'h', "
        "'rendered', 'p_1.wav', 'x', 'x'), ('r2', 'p1', 'doc.md', 'p_2', 'h', 'rendered', "
        "'p_2.wav', 'x', 'x'), ('r3', 'p1', 'copy.md', 'p_2', 'h', 'rendered', 'p_2.wav', 'x', "
        "'x')");
    for (const char* name : {"p_1.wav", "p_1.raw.wav", "p_2.wav", "p_2.raw.wav"}) {
        testing::write_file(audio_dir() / name, "old");
    }
    ASSERT_TRUE(narrate(input("p_1")));
    ASSERT_TRUE(narrate(input("p_2")));
    // The new files are named after r1 and r2. The old p_1 pair is gone, its raw file included,
    // though no row names that one. The p_2 pair stays because r3 still points to p_2.wav.
    EXPECT_EQ(audio_files(), (std::vector<std::string>{"p_2.raw.wav", "p_2.wav", "r1.raw.wav",
                                                       "r1.wav", "r2.raw.wav", "r2.wav"}));
}

TEST_F(NarrationTest, NarrationKeepsAnOverrideTextAndClearsAnOldError) {
    sql("INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, status, "
        "error_message, override_text, sort_order, created_at, updated_at) VALUES ('r1', 'p1', "
        "'doc.md', 'p_1', 'old', 'error', 'it broke', 'Said instead.', 4, 'then', 'then')");
    // Filled from inside the engine call, to catch the row halfway through the narration.
    std::optional<ParagraphAudio> during;
    m_services.engines.zarozav_job = [&](const ZarozavRequest&) {
        // Reads the row through a query of its own, so the "rendering" status, the new hash and
        // the cleared error must already be stored when the engine starts.
        during = row("p_1");
        return TextResult<std::string>(m_zarozav_wav);
    };
    auto narrated = narrate(input());
    ASSERT_TRUE(narrated) << narrated.error().text;
    ASSERT_TRUE(during);
    EXPECT_EQ(during->status, "rendering");
    EXPECT_EQ(during->error_message, std::nullopt);
    EXPECT_EQ(during->text_hash, "abcd0123");
    EXPECT_EQ(during->speaker_id, "s1");
    // The existing row is updated in place: id, override text, sort order and creation time are
    // those of the inserted row.
    EXPECT_EQ(narrated->id, "r1");
    EXPECT_EQ(narrated->override_text, "Said instead.");
    EXPECT_EQ(narrated->sort_order, 4);
    EXPECT_EQ(narrated->created_at, "then");
}

// A narration that fails after its row went "rendering" leaves the row "error".
struct FailureCase {
    const char* name;
    std::function<void(NarrationTest&)> arrange;
    std::string error;     // "{voices}" stands for the voices folder
    // Differs from the returned error in a single entry, CodecEmpty, where the row gets a wording
    // of its own.
    std::string recorded;  // empty: the error itself
    // 0 when the narration fails before asking for the codec slot, otherwise 1, even if the slot
    // was refused.
    int slot_requests;
    NarrationCause cause = NarrationCause::Other;
    // What the interface is told the work lacked; none: a text of its own.
    std::optional<std::string_view> lacking = std::nullopt;
};

class FailedNarration : public NarrationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedNarration, ReturnsItsTextAndCauseAndRecordsItOnTheRow) {
    const FailureCase& c = GetParam();
    // Runs after SetUp, so speaker s1 exists and an entry can replace or delete it.
    c.arrange(*this);
    auto narrated = narrate(input());
    ASSERT_FALSE(narrated);
    std::string expected = c.error;
    // The voices folder lies under a temporary directory whose path is not known when the table is
    // built, so it is filled in here. 8 is the length of "{voices}".
    if (const auto at = expected.find("{voices}"); at != std::string::npos) {
        expected.replace(at, 8, paths::voices_dir().string());
    }
    EXPECT_EQ(narrated.error().text, expected);
    EXPECT_EQ(narrated.error().cause, c.cause);
    EXPECT_EQ(narrated.error().rejection(),
              c.lacking ? Rejection::unavailable(expected, *c.lacking) : Rejection(expected));
    const auto stored = row("p_1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, "error");
    EXPECT_EQ(stored->error_message, c.recorded.empty() ? expected : c.recorded);
    EXPECT_EQ(m_slot_requests, c.slot_requests);
    // However the narration failed, no slot may stay held and no file may be left, neither raw nor
    // final.
    EXPECT_EQ(*m_slots_held, 0);
    EXPECT_EQ(audio_files(), std::vector<std::string>{});
}

// Replaces speaker s1 with a clone voice; nullopt means that no reference is configured.
void clone_with(NarrationTest& test, std::optional<std::string> reference) {
    test.add_speaker({.voice = "__clone__", .ref_audio_path = std::move(reference)});
}

// Entries without a cause expect Other, which is also what a plain text error from an engine leads
// to. Even UnknownSpeaker ends with an "error" row, so the row is written whether or not the
// speaker can be found.
const FailureCase FAILURE_CASES[] = {
    {"UnknownSpeaker", [](NarrationTest& t) { t.sql("DELETE FROM speakers"); },
     "Speaker not found: no rows returned", "", 0, NarrationCause::SpeakerGone},
    {"CloneWithoutReference", [](NarrationTest& t) { clone_with(t, std::nullopt); },
     "Clone voice selected but no reference audio configured for this speaker", "", 0,
     NarrationCause::VoiceUnusable, "reference_audio"},
    {"CloneReferenceMissing", [](NarrationTest& t) { clone_with(t, "gone.wav"); },
     "Reference audio not found: {voices}/gone.wav", "", 0, NarrationCause::VoiceUnusable,
     "reference_audio"},
    {"CloneReferenceOutsideTheVoicesFolder",
     [](NarrationTest& t) { clone_with(t, "../projects/p1/.studio/project.json"); },
     "Reference audio must lie in the voices folder: {voices}/../projects/p1/.studio/project.json",
     "", 0, NarrationCause::VoiceUnusable},
    {"ZarozavNotReady",
     [](NarrationTest& t) { t.m_services.engines.zarozav_ready = [] { return false; }; },
     "TTS engine not loaded — download models in Settings > Models", "", 0,
     NarrationCause::EngineUnavailable},
    {"NoVoice", [](NarrationTest& t) { t.add_speaker({.voice = std::nullopt}); },
     "No voice configured for this speaker", "", 0, NarrationCause::VoiceUnusable},
    {"ZarozavEngineAbsent",
     [](NarrationTest& t) {
         // Returns a NarrationResult, so the failure brings its own cause. The cause must survive
         // while the text gains the prefix "TTS generation failed: ".
         t.m_services.engines.zarozav_job =
             [](const ZarozavRequest&) -> NarrationResult<std::string> {
             return std::unexpected(
                 NarrationFailure("TTS engine not loaded", NarrationCause::EngineUnavailable));
         };
     },
     "TTS generation failed: TTS engine not loaded", "", 0, NarrationCause::EngineUnavailable},
    {"ZarozavJobThrows",
     [](NarrationTest& t) {
         t.m_services.engines.zarozav_job = [](const ZarozavRequest&) -> TextResult<std::string> {
             // The exception must not leave narrate(); its message comes back as an ordinary error
             // text.
             throw std::runtime_error("index out of range");
         };
     },
     "TTS generation panicked: task failed with an exception: index out of range", "", 0},
    {"ZarozavEmpty", [](NarrationTest& t) { t.m_zarozav_wav.clear(); },
     "TTS engine produced empty audio", "", 0},
    {"HeavySlotRefused",
     [](NarrationTest& t) {
         clone_with(t, "ann.wav");
         // The file has to exist, or the narration would stop at "Reference audio not found"
         // without asking for a slot. Its content does not matter here, because the codec is
         // scripted and does not open it.
         testing::write_file(paths::voices_dir() / "ann.wav", "RIFF");
         t.m_services.engines.acquire_codec_slot = [&t]() -> TextResult<std::shared_ptr<void>> {
             ++t.m_slot_requests;
             return std::unexpected("failed to acquire heavy service semaphore");
         };
     },
     "failed to acquire heavy service semaphore", "", 1},
    {"FineTunedVoice", [](NarrationTest& t) { t.add_speaker({.voice = "ft:ann"}); },
     "Fine-tuned voices require MLX (not available on this platform)", "", 1,
     NarrationCause::VoiceUnusable},
    {"CodecJobFails",
     [](NarrationTest& t) {
         clone_with(t, "ann.wav");
         testing::write_file(paths::voices_dir() / "ann.wav", "RIFF");
         t.m_services.engines.codec_job = [](const fs::path&,
                                             std::string_view) -> TextResult<std::string> {
             return std::unexpected("failed to load ref audio: not a WAV file");
         };
     },
     "failed to load ref audio: not a WAV file", "", 1},
    {"CodecEngineFailsToLoad",
     [](NarrationTest& t) {
         clone_with(t, "ann.wav");
         testing::write_file(paths::voices_dir() / "ann.wav", "RIFF");
         // Fails at the same point as CodecJobFails, but with a typed failure, so
         // EngineUnavailable is expected in place of Other.
         t.m_services.engines.codec_job = [](const fs::path&,
                                             std::string_view) -> NarrationResult<std::string> {
             return std::unexpected(NarrationFailure("failed to load Codec engine: no weights",
                                                     NarrationCause::EngineUnavailable));
         };
     },
     "failed to load Codec engine: no weights", "", 1, NarrationCause::EngineUnavailable},
    {"CodecJobThrows",
     [](NarrationTest& t) {
         clone_with(t, "ann.wav");
         testing::write_file(paths::voices_dir() / "ann.wav", "RIFF");
         t.m_services.engines.codec_job = [](const fs::path&,
                                             std::string_view) -> TextResult<std::string> {
             throw std::runtime_error("tensor shape");
         };
     },
     "Codec panicked: task failed with an exception: tensor shape", "", 1},
    {"CodecEmpty",
     [](NarrationTest& t) {
         clone_with(t, "ann.wav");
         testing::write_file(paths::voices_dir() / "ann.wav", "RIFF");
         // The codec reports success with no bytes at all. The caller and the row are then given
         // different texts.
         t.m_codec_wav.clear();
     },
     "No audio data received from TTS server", "Empty audio data received", 1},
};
INSTANTIATE_TEST_SUITE_P(Roads, FailedNarration, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(NarrationTest, ProjectWithoutDatabaseFailsBeforeAnythingIsWritten) {
    auto request = input();
    request.project_id = "nope";
    auto narrated = narrate(request);
    ASSERT_FALSE(narrated);
    EXPECT_EQ(narrated.error().text, "Not found: Project database not found for 'nope'");
    // Looking for the database must not create the project's folder as a side effect.
    EXPECT_FALSE(fs::exists(paths::project_dir("nope")));
}

TEST_F(NarrationTest, TwoNarrationsOfOneParagraphRunOneAfterTheOther) {
    // Guards the counters and the flag below, which two narrations may touch from different
    // threads.
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    int most_inside = 0;
    bool first = true;
    m_services.engines.zarozav_job = [&](const ZarozavRequest&) {
        std::unique_lock lock(mutex);
        most_inside = std::max(most_inside, ++inside);
        // exchange returns the old value, so only the first narration to arrive takes the waiting
        // branch.
        if (std::exchange(first, false)) {
            // Hold the engine until the second narration waits for the paragraph.
            lock.unlock();
            // The mutex is released for the wait; were it held, it would keep the second narration
            // out by itself and hide a paragraph lock that does not work. Two users means one
            // narration holds the paragraph and the other waits. After 5000 sleeps of a
            // millisecond the loop gives up, so the test cannot hang here.
            for (int i = 0; i < 5000 && m_locks.users(m_id, "doc.md", "p_1") < 2; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            lock.lock();
        }
        --inside;
        return TextResult<std::string>(m_zarozav_wav);
    };
    std::thread other([&] { EXPECT_TRUE(narrate(input())); });
    // Lets the other thread reach the paragraph first, so that the narration below is the one that
    // has to wait.
    for (int i = 0; i < 5000 && m_locks.users(m_id, "doc.md", "p_1") < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // ends the program.
    EXPECT_TRUE(narrate(input()));
    other.join();
    // Had both been in the engine at once, the count would have reached 2.
    EXPECT_EQ(most_inside, 1);
    EXPECT_EQ(m_locks.users(m_id, "doc.md", "p_1"), 0u);
    EXPECT_EQ(row("p_1")->status, "rendered");
}

TEST(ParagraphLocks, OtherParagraphsAndDocumentsAreNotHeld) {
    ParagraphLocks locks;
    const auto held = locks.lock("p1", "doc.md", "p_1");
    // All three locks are taken on one thread and held to the end of the test, so if two of them
    // shared a lock, this would block instead of failing an expectation.
    const auto other_paragraph = locks.lock("p1", "doc.md", "p_2");
    const auto other_document = locks.lock("p1", "copy.md", "p_1");
    // Users are counted for each project, document and paragraph together, so the same paragraph
    // id in two documents gives 1 and 1, not 2.
    EXPECT_EQ(locks.users("p1", "doc.md", "p_1"), 1u);
    EXPECT_EQ(locks.users("p1", "copy.md", "p_1"), 1u);
}

}  // namespace
}  // namespace tolvane::audio
