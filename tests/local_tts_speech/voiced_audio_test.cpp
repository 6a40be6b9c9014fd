// The generate and preview bodies over a scripted engine: the synthesis
// job's errors, the filed audio of a speaker, and the preview's two files.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio_db.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "local_tts_speech/generate_audio.hpp"
#include "local_tts_speech/preview_audio.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/captured_log.hpp"
#include "support/folder_with_room.hpp"
#include "support/own_text_failure.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts::speech {
namespace {

namespace fs = std::filesystem;
using testing::Cause;
using testing::FolderWithRoom;
using testing::is_own_text;
using testing::Room;
using testing::ScopedEnv;
using testing::TempDir;

// Runs generate_speaker_audio and preview_voice with a scripted synthesis, a fixed clock and
// scripted effects, and checks the answer, the files left on disk and the log text. The fixture
// hands both functions the same services; a test changes the outcome by replacing m_synthesize,
// m_effects_error or m_while_effects_run before it calls generate() or preview(). Generated audio
// needs a project database with a speaker, which GeneratedAudio sets up, while previews need a
// cache folder alone. PreviewFileSteps puts that folder on a file system with limited room, so
// that one chosen file step fails.
const std::string PROJECT = "p1";
// The WAV of these samples takes 44 header bytes and two bytes a sample: 44 + 2 * 480 = 1004, the
// size the files and the log must show.
constexpr std::size_t SAMPLES = 480;
// The fixed clock's wall time in nanoseconds, which names the preview files.
constexpr long long STAMP_NS = 1'740'820'502'120'000'000;

class VoicedAudio : public ::testing::Test {
protected:
    // The callback looks up m_synthesize when it runs, so a test may replace it up to the moment
    // of the call. It keeps the request first, so m_requests also counts a synthesis that then
    // fails or throws.
    SynthesisServices services() {
        return {.blocking = m_runtime.blocking_executor(),
                .synthesize =
                    [this](const VoiceRequest& request) {
                        m_requests.push_back(request);
                        return m_synthesize();
                    },
                .clock = m_clock,
                .out = m_out};
    }

    KindedResult<audio::AudioFile> generate(const GenerateRequest& request,
                                            const TtsStatus& status = status::Ready{}) {
        return generate_speaker_audio(status, request, services());
    }

    // The last argument stands in for the effects pass: it gets the raw file and the path of the
    // final one, and either fails with m_effects_error or writes the word processed to the final
    // path.
    KindedResult<std::string> preview(const TextResult<fs::path>& cache_dir,
                                      const TtsStatus& status = status::Ready{}) {
        const PreviewRequest request{
            .voice = {.text = "Hello there.", .voice = "af_sky", .speed = 1.0F},
            .fx_config = R"({"reverbPreset":"hall"})"};
        return preview_voice(status, request, cache_dir, services(),
                             [this](const fs::path& input, const fs::path& output,
                                    std::string_view fx) -> Result<void> {
                                 EXPECT_EQ(fx, R"({"reverbPreset":"hall"})");
                                 EXPECT_TRUE(fs::exists(input));
                                 // Runs after the raw file is written and before the effects
                                 // answer, so a test can fill the disk between the preview's two
                                 // files.
                                 m_while_effects_run();
                                 if (m_effects_error) return std::unexpected(*m_effects_error);
                                 testing::write_file(output, "processed");
                                 return {};
                             });
    }

    fs::path preview_folder() const { return m_cache / PREVIEW_DIR_NAME; }

    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 1}};
    // The clock stands still during a test, so a synthesis takes 0.0s in the log and the preview's
    // file names are known beforehand.
    ManualClock m_clock{Clock::WallTime{std::chrono::nanoseconds(STAMP_NS)}};
    std::ostringstream m_out;
    std::vector<VoiceRequest> m_requests;
    std::function<TextResult<TtsSamples>()> m_synthesize = [] { return TtsSamples(SAMPLES, 0.5F); };
    std::optional<AppError> m_effects_error;
    std::function<void()> m_while_effects_run = [] {};
    TempDir m_cache;
};

// One way for the synthesis to fail. The two expected texts differ when the job throws, since the
// text around the exception then names the command: TTS generation panicked or TTS preview
// panicked.
struct JobFailureCase {
    const char* name;
    std::function<TextResult<TtsSamples>()> synthesize;
    const char* generate_error;
    const char* preview_error;

    friend void PrintTo(const JobFailureCase& c, std::ostream* out) { *out << c.name; }
};

class FailedSynthesis : public VoicedAudio, public ::testing::WithParamInterface<JobFailureCase> {};

TEST_P(FailedSynthesis, EndsBothCommandsBeforeAnyFile) {
    const JobFailureCase& c = GetParam();
    m_synthesize = c.synthesize;
    const auto generated = generate({.project_id = PROJECT, .speaker_id = "s1", .text = "x"});
    ASSERT_FALSE(generated);
    EXPECT_EQ(generated.error(), c.generate_error);
    const auto previewed = preview(m_cache.path());
    ASSERT_FALSE(previewed);
    EXPECT_EQ(previewed.error(), c.preview_error);
    // The preview folder is made after the synthesis, so a failed one leaves the cache folder as
    // it was.
    EXPECT_FALSE(fs::exists(preview_folder()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSynthesis,
    ::testing::Values(
        JobFailureCase{"no_samples", [] { return TextResult<TtsSamples>(TtsSamples{}); },
                       "TTS generated empty audio", "TTS generated empty audio"},
        JobFailureCase{
            "no_engine",
            [] { return TextResult<TtsSamples>(std::unexpected("TTS engine not loaded")); },
            "TTS engine not loaded", "TTS engine not loaded"},
        JobFailureCase{"job_died",
                       []() -> TextResult<TtsSamples> { throw std::runtime_error("bad alloc"); },
                       "TTS generation panicked: task failed with an exception: bad alloc",
                       "TTS preview panicked: task failed with an exception: bad alloc"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(VoicedAudio, NotReadyRefusesBothCommandsWithoutSynthesis) {
    for (const TtsStatus& status :
         {TtsStatus{status::Idle{}}, TtsStatus{status::Loading{}},
          TtsStatus{status::Downloading{10}}, TtsStatus{status::Error{"gone"}}}) {
        const auto generated = generate({.project_id = PROJECT, .text = "x"}, status);
        ASSERT_FALSE(generated);
        EXPECT_EQ(generated.error(), "Local TTS engine not ready");
        const auto previewed = preview(m_cache.path(), status);
        ASSERT_FALSE(previewed);
        EXPECT_EQ(previewed.error(), "Local TTS engine not ready");
    }
    // Four states with two commands each make eight refusals, and none of them reached the engine.
    EXPECT_TRUE(m_requests.empty());
}

// Adds what generate() needs to file its audio: a data folder of its own, a project with its
// database, and the speaker s1 in it.
class GeneratedAudio : public VoicedAudio {
protected:
    // The order matters: the database is made inside an existing project and opened before the
    // speaker goes in. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        testing::make_bare_project(PROJECT);
        ASSERT_TRUE(project::init_project_db(PROJECT));
        auto db = audio::open_audio_db(PROJECT);
        ASSERT_TRUE(db);
        ASSERT_TRUE(
            db->execute("INSERT INTO speakers (id, project_id, name, created_at, "
                        "updated_at) VALUES ('s1', ?1, 'Nora', 'x', 'x')",
                        PROJECT));
    }

    // Declared before m_env, which takes its path; on the way out the variable goes first and the
    // folder after it.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(GeneratedAudio, FilesTheWavUnderTheSpeakerWithTheRatioAsGiven) {
    const auto generated = generate({.project_id = PROJECT,
                                     .speaker_id = "s1",
                                     .text = "Hello there.",
                                     .voice = "af_sky",
                                     .mix_voice = std::nullopt,
                                     .mix_ratio = std::nullopt,
                                     .speed = 1.5F});
    ASSERT_TRUE(generated) << generated.error().message;
    EXPECT_EQ(generated->speaker_name, "Nora");
    EXPECT_EQ(generated->file_size, static_cast<std::int64_t>(44 + 2 * SAMPLES));
    EXPECT_EQ(fs::file_size(generated->file_path), 44 + 2 * SAMPLES);
    EXPECT_EQ(generated->voice, "af_sky");
    // A ratio that was not given stays absent in the answer, while the engine receives 0.0 for it.
    EXPECT_FALSE(generated->mix_ratio);
    EXPECT_FALSE(generated->exaggeration);
    // 1.5 is exact in both float and double, so the value compares equal without a tolerance; a
    // speed such as 1.1 would not.
    EXPECT_EQ(generated->speed, 1.5);
    ASSERT_EQ(m_requests.size(), 1U);
    EXPECT_EQ(m_requests[0].mix_ratio, 0.0F);
    EXPECT_EQ(m_out.str(),
              "[local_tts] generate_tts_local called - text_len=12, voice=\"af_sky\", "
              "mix_voice=None, mix_ratio=None, speed=1.5\n"
              "[local_tts] generated 1004 bytes in 0.0s\n");
}

TEST_F(GeneratedAudio, PassesTheMixAndLogsItsDebugForm) {
    const auto generated = generate({.project_id = PROJECT,
                                     .speaker_id = "s1",
                                     .text = "Hi.",
                                     .voice = "af_sky",
                                     .mix_voice = "bm_lewis",
                                     .mix_ratio = 0.5F,
                                     .speed = 1.0F});
    ASSERT_TRUE(generated) << generated.error().message;
    EXPECT_EQ(generated->mix_voice, "bm_lewis");
    EXPECT_EQ(generated->mix_ratio, 0.5);
    ASSERT_EQ(m_requests.size(), 1U);
    EXPECT_EQ(m_requests[0].mix_voice, "bm_lewis");
    EXPECT_EQ(m_requests[0].mix_ratio, 0.5F);
    // Just the start of the output is compared here. Given options print inside Some(...), text
    // quoted and numbers bare, and a speed of 1.0 prints as 1.
    EXPECT_TRUE(m_out.str().starts_with(
        "[local_tts] generate_tts_local called - text_len=3, voice=\"af_sky\", "
        "mix_voice=Some(\"bm_lewis\"), mix_ratio=Some(0.5), speed=1\n"))
        << m_out.str();
}

TEST_F(GeneratedAudio, AnUnknownSpeakerIsNamedUnknownAndRefusedByTheDatabaseWithItsKind) {
    // The synthesis succeeds and the unknown speaker does not stop the call by itself; the refusal
    // comes when the record is stored, because its speaker id matches no row.
    const auto generated = generate({.project_id = PROJECT, .speaker_id = "ghost", .text = "x"});
    ASSERT_FALSE(generated);
    EXPECT_EQ(generated.error().message, "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(generated.error().kind, ErrorKind::Database);
}

TEST_F(VoicedAudio, PreviewAppliesTheEffectsAndRemovesTheRawFile) {
    const auto previewed = preview(m_cache.path());
    ASSERT_TRUE(previewed) << previewed.error().message;
    const fs::path final_file = preview_folder() / ("preview_" + std::to_string(STAMP_NS) + ".wav");
    EXPECT_EQ(*previewed, final_file.string());
    // This word comes from the scripted effects, so the final file is their output and not a copy
    // of the raw voice.
    EXPECT_EQ(testing::read_file(final_file), "processed");
    EXPECT_EQ(std::distance(fs::directory_iterator(preview_folder()), {}), 1);
}

TEST_F(VoicedAudio, PreviewFallsBackToTheRawVoiceWhenTheEffectsFail) {
    m_effects_error = AppError::internal("effects apply pass failed. boom");
    const testing::CapturedLog log("off,tts=warn");
    const auto previewed = preview(m_cache.path());
    ASSERT_TRUE(previewed) << previewed.error().message;
    // The preview still succeeds, with 1004 bytes: the raw voice under the final name. The
    // scripted effects would have left nine.
    EXPECT_EQ(fs::file_size(*previewed), 44 + 2 * SAMPLES);
    EXPECT_FALSE(
        fs::exists(preview_folder() / ("preview_" + std::to_string(STAMP_NS) + ".raw.wav")));
    EXPECT_NE(log.text().find("zarozav_preview: effects failed, using raw audio error=Internal "
                              "error: effects apply pass failed. boom"),
              std::string::npos)
        << log.text();
}

TEST_F(VoicedAudio, PreviewFolderFailuresNameTheirStep) {
    // The caller hands over the cache folder as a result, so a failed lookup arrives here as an
    // error and gets the step's text in front of it.
    const auto no_cache = preview(std::unexpected<std::string>("no home directory"));
    ASSERT_FALSE(no_cache);
    EXPECT_EQ(no_cache.error(), "failed to get app cache dir: no home directory");

    // A plain file as the cache folder: no folder can be made beneath it, whoever runs the test,
    // so the failure does not depend on permissions.
    testing::write_file(m_cache / "file", "x");
    const auto blocked = preview(m_cache / "file");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(
        blocked.error().message.starts_with("failed to create preview dir: Not a directory"))
        << blocked.error().message;
}

// Each file step of a preview answers its text with no kind; one a full disk
// stopped carries the record of a full disk beside it, one that failed for
// another cause carries none. The effects fail throughout, so a preview that
// gets that far copies its dry voice.
enum class UseUp {
    AtTheStart,
    WhileTheEffectsRun,  // the dry voice fits, its copy does not
};

// Both names carry the fixture clock's stamp, so a folder placed under one of them blocks just the
// step that writes that file.
const std::string RAW_FILE = "preview_" + std::to_string(STAMP_NS) + ".raw.wav";
const std::string FINAL_FILE = "preview_" + std::to_string(STAMP_NS) + ".wav";

struct FileStepCase {
    const char* name;
    Room room;
    UseUp use_up;
    // What stands in the way inside `folder`; gives the cache folder there.
    fs::path (*arrange)(const fs::path& folder);
    const char* text;
    Cause cause;

    friend void PrintTo(const FileStepCase& c, std::ostream* out) { *out << c.name; }
};

fs::path nothing_in_the_way(const fs::path& folder) {
    return folder;
}

// A folder in the cache folder `folder` where the preview writes its file `name`.
fs::path folder_in_place_of(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder / PREVIEW_DIR_NAME / name);
    return folder;
}

// Prepares one row of the table: effects that fail, a folder with the row's room, the obstacle in
// it, and then the moment the room is used up. The test body just runs the preview.
class PreviewFileSteps : public VoicedAudio, public ::testing::WithParamInterface<FileStepCase> {
protected:
    void SetUp() override {
        const FileStepCase& c = GetParam();
        m_effects_error = AppError::internal("effects measure pass failed.");
        m_folder = FolderWithRoom::make(c.room);
        // Where mounting is not allowed the row is skipped rather than failed; the return inside
        // GTEST_SKIP also keeps the null folder from being used below.
        if (!m_folder) GTEST_SKIP() << "this process may not mount a file system";
        // Has to come before use_up(): FileOnAFullDisk needs the preview folder made while there
        // is still room.
        m_cache_dir = c.arrange(m_folder->path());
        if (c.use_up == UseUp::AtTheStart) {
            m_folder->use_up();
        } else {
            // The effects callback runs this once the raw file is written, so the room is gone
            // when the copy starts.
            m_while_effects_run = [this] { m_folder->use_up(); };
        }
    }

    std::unique_ptr<FolderWithRoom> m_folder;
    fs::path m_cache_dir;
};

TEST_P(PreviewFileSteps, AnswerTheirTextAndTheRecordOfAFullDisk) {
    const auto previewed = preview(m_cache_dir);
    ASSERT_FALSE(previewed);
    EXPECT_TRUE(is_own_text(previewed.error(), GetParam().text, GetParam().cause));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewFileSteps,
    ::testing::Values(
        FileStepCase{"FolderOnAFullDisk", Room::NoEntries, UseUp::AtTheStart, nothing_in_the_way,
                     "failed to create preview dir: No space left on device (os error 28)",
                     Cause::FullDisk},
        FileStepCase{"FolderUnderAFile", Room::Plenty, UseUp::AtTheStart,
                     [](const fs::path& folder) {
                         testing::write_file(folder / "file", "x");
                         return folder / "file";
                     },
                     "failed to create preview dir: Not a directory (os error 20)", Cause::Other},
        FileStepCase{"FileOnAFullDisk", Room::NoBytes, UseUp::AtTheStart,
                     [](const fs::path& folder) {
                         // With the folder already there, creating it passes, and writing the raw
                         // file is the first step that needs bytes.
                         fs::create_directories(folder / PREVIEW_DIR_NAME);
                         return folder;
                     },
                     "failed to write preview file: No space left on device (os error 28)",
                     Cause::FullDisk},
        FileStepCase{"FileWhereAFolderIs", Room::Plenty, UseUp::AtTheStart,
                     [](const fs::path& folder) { return folder_in_place_of(folder, RAW_FILE); },
                     "failed to write preview file: Is a directory (os error 21)", Cause::Other},
        FileStepCase{
            "CopyOnAFullDisk", Room::NoBytes, UseUp::WhileTheEffectsRun, nothing_in_the_way,
            "failed to copy raw preview: No space left on device (os error 28)", Cause::FullDisk},
        FileStepCase{"CopyWhereAFolderIs", Room::Plenty, UseUp::AtTheStart,
                     [](const fs::path& folder) { return folder_in_place_of(folder, FINAL_FILE); },
                     "failed to copy raw preview: Invalid argument (os error 22)", Cause::Other}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::local_tts::speech
