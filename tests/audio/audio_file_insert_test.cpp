// The two narration operations the cloud speech command files its audio
// with: a speaker's name, and a WAV file with its audio_files row.

#include "audio/audio_file_insert.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "audio/audio_db.hpp"
#include "audio/speaker_name.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

const std::string PROJECT = "p1";

// Gives each test a real project database holding one speaker, s1, in a temporary data directory.
// The speaker goes in by plain SQL, so the tests do not depend on other speaker code, and audio
// rows need it because they refer to their speaker by foreign key.
class NarrationStore : public ::testing::Test {
protected:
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
    // Takes the error_code form of the iterator, so a folder that was not created counts as 0
    // files instead of throwing.
    static std::size_t files_in_audio_folder() {
        std::error_code error;
        auto entries = fs::directory_iterator(paths::project_audio_dir(PROJECT), error);
        return error ? 0 : static_cast<std::size_t>(std::distance(entries, {}));
    }

    // Order matters here: the directory must exist before the variable names it, and since members
    // are destroyed in reverse, the variable is restored before the directory goes.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    // Milliseconds since 1970, equal to 2025-03-01 09:15:02.120 UTC, the created_at text the
    // insert test expects.
    ManualClock m_clock{Clock::WallTime{std::chrono::milliseconds(1'740'820'502'120)}};
};

// One lookup and its outcome. A row with a speaker_name expects success, and its kind and display
// are then not looked at; a row without one expects exactly that error.
struct NameCase {
    std::string name;
    std::string project_id;
    std::string speaker_id;
    std::optional<std::string> speaker_name;
    AppErrorKind kind = AppErrorKind::DatabaseError;
    std::string display;

    // GoogleTest finds this by argument lookup and prints the case's name instead of the struct's
    // raw bytes.
    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

// The fixture's SetUp runs again for each table row, so no case sees another's database.
class SpeakerName : public NarrationStore, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SpeakerName, IsTheRowsNameOrTheError) {
    const NameCase& expected = GetParam();
    auto name = get_speaker_name(expected.project_id, expected.speaker_id);
    if (expected.speaker_name) {
        ASSERT_TRUE(name.has_value()) << name.error().display();
        EXPECT_EQ(*name, *expected.speaker_name);
        return;
    }
    ASSERT_FALSE(name.has_value());
    EXPECT_EQ(name.error().kind(), expected.kind);
    EXPECT_EQ(name.error().display(), expected.display);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeakerName,
    ::testing::Values(NameCase{"Found", PROJECT, "s1", "Nora"},
                      NameCase{"MissingSpeaker", PROJECT, "s2", std::nullopt,
                               AppErrorKind::DatabaseError,
                               "Database error: Query returned no rows"},
                      NameCase{"MissingProject", "nope", "s1", std::nullopt, AppErrorKind::NotFound,
                               "Not found: Project database not found for 'nope'"}),
    [](const auto& test_case) { return test_case.param.name; });

TEST_F(NarrationStore, InsertedFileHoldsTheBytesAndItsRowTheValues) {
    NewAudioFile file{.project_id = PROJECT,
                      .speaker_id = "s1",
                      .prompt_text = "Hello there.",
                      .speaker_name = "Nora",
                      .voice = "warm",
                      .exaggeration = 0.5,
                      .speed = 1.25};
    // The length is given because the text holds a NUL byte: 4 for RIFF, 2 control bytes and 4 for
    // WAVE make 10. Without it the string would stop at 4 bytes, and a store that cuts at NUL
    // would go unnoticed.
    const std::string wav("RIFF\0\x01WAVE", 10);
    auto audio = insert_audio_file(file, wav, m_clock);
    ASSERT_TRUE(audio.has_value()) << audio.error().display();

    EXPECT_EQ(audio->id.size(), 36u);
    EXPECT_EQ(audio->file_path,
              (paths::project_audio_dir(PROJECT) / (audio->id + ".wav")).string());
    EXPECT_EQ(testing::read_file(audio->file_path), wav);
    EXPECT_EQ(audio->file_size, 10);
    EXPECT_EQ(audio->created_at, "2025-03-01T09:15:02.120+00:00");
    EXPECT_EQ(audio->format, "wav");
    // Options left unset in the request come back unset, and the row below holds NULL for them
    // rather than 0.
    EXPECT_FALSE(audio->duration_secs);
    EXPECT_FALSE(audio->cfg_weight);

    auto db = audio::open_audio_db(PROJECT);
    // The column order here fixes the indexes used below, counted from 0. The ones expected to be
    // NULL are 10 cfg_weight, 11 mix_voice, 12 mix_ratio and 14 duration_secs, so a column added
    // in the middle shifts them all.
    auto row = db->prepare(
        "SELECT project_id, speaker_id, prompt_text, file_path, file_size, format, created_at, "
        "speaker_name, voice, exaggeration, cfg_weight, mix_voice, mix_ratio, speed, "
        "duration_secs FROM audio_files WHERE id = ?1");
    ASSERT_TRUE(row && row->bind(1, audio->id));
    ASSERT_EQ(*row->step(), sqlite::Step::Row);
    EXPECT_EQ(row->column_text(0), PROJECT);
    EXPECT_EQ(row->column_text(1), "s1");
    EXPECT_EQ(row->column_text(2), "Hello there.");
    EXPECT_EQ(row->column_text(3), audio->file_path);
    EXPECT_EQ(row->column_int64(4), 10);
    EXPECT_EQ(row->column_text(5), "wav");
    EXPECT_EQ(row->column_text(6), audio->created_at);
    EXPECT_EQ(row->column_text(7), "Nora");
    EXPECT_EQ(row->column_text(8), "warm");
    // Exact comparison works because 0.5 and 1.25 have exact binary forms; a value such as 0.1
    // would rest on both sides rounding alike.
    EXPECT_EQ(row->column_double(9), 0.5);
    for (int absent : {10, 11, 12, 14}) EXPECT_TRUE(row->is_null(absent)) << absent;
    EXPECT_EQ(row->column_double(13), 1.25);
}

// No speaker row has the id ghost, so the foreign key refuses the insert. Neither file nor row may
// remain, or the folder would collect audio that no row names.
TEST_F(NarrationStore, FailedInsertRemovesItsWavAndLeavesNoRow) {
    NewAudioFile file{.project_id = PROJECT,
                      .speaker_id = "ghost",
                      .prompt_text = "t",
                      .speaker_name = "Unknown"};
    auto audio = insert_audio_file(file, "RIFF", m_clock);
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error().kind(), AppErrorKind::DatabaseError);
    EXPECT_EQ(audio.error().display(), "Database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(files_in_audio_folder(), 0u);
    auto db = audio::open_audio_db(PROJECT);
    auto count = db->prepare("SELECT COUNT(*) FROM audio_files");
    ASSERT_EQ(*count->step(), sqlite::Step::Row);
    EXPECT_EQ(count->column_int64(0), 0);
}

TEST_F(NarrationStore, UnusableAudioFolderIsAnIoErrorAndWritesNothing) {
    // A regular file takes the folder's path, so no WAV can be written below it. The rest of the
    // message is the system's own wording, hence the check of its beginning alone.
    testing::write_file(paths::project_audio_dir(PROJECT), "a file where the folder goes");
    NewAudioFile file{
        .project_id = PROJECT, .speaker_id = "s1", .prompt_text = "t", .speaker_name = "Nora"};
    auto audio = insert_audio_file(file, "RIFF", m_clock);
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error().kind(), AppErrorKind::IoError);
    EXPECT_TRUE(audio.error().display().starts_with("I/O error: ")) << audio.error().display();
}

TEST_F(NarrationStore, ProjectWithoutDatabaseWritesNothingAndGivesTheOpenersError) {
    fs::remove(paths::project_db_path(PROJECT));
    NewAudioFile file{
        .project_id = PROJECT, .speaker_id = "s1", .prompt_text = "t", .speaker_name = "Nora"};
    auto audio = insert_audio_file(file, "RIFF", m_clock);
    ASSERT_FALSE(audio.has_value());
    EXPECT_EQ(audio.error().display(), "Not found: Project database not found for 'p1'");
    // The missing folder shows that a failed open ends the call without leaving an empty audio
    // folder behind.
    EXPECT_FALSE(fs::exists(paths::project_audio_dir(PROJECT)));
}

}  // namespace
}  // namespace tolvane::audio
