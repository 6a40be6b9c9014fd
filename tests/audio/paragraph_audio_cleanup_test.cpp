#include "audio/paragraph_audio_cleanup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_db.hpp"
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
using testing::write_file;

// Members are built in declaration order before SetUp runs, so the data folder exists and the
// environment variable points at it by the time the project is made. Moving m_env above m_data
// would read a path that isn't built yet.
class ParagraphAudioCleanup : public ::testing::Test {
protected:
    void SetUp() override {
        testing::make_bare_project(m_id);
        ASSERT_TRUE(project::init_project_db(m_id));
    }
    // The row id is bound twice, as id and as paragraph_id, so one short name identifies a row
    // throughout. An empty optional is stored as NULL, meaning the row has no audio.
    void add_row(const std::string& row_id, const std::string& file_path,
                 const std::optional<std::string>& audio) {
        auto db = audio::open_audio_db(m_id);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute(
            "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "audio_file_path, created_at, updated_at) VALUES (?1, ?2, ?3, ?1, 'h', ?4, 'x', 'x')",
            row_id, m_id, file_path, audio));
    }
    // Sorted by id, so the comparisons don't depend on insertion order.
    std::vector<std::string> rows() {
        auto db = audio::open_audio_db(m_id);
        std::vector<std::string> ids;
        auto statement = db->prepare("SELECT id FROM paragraph_audio ORDER BY id");
        while (*statement->step() == sqlite::Step::Row) ids.push_back(statement->column_text(0));
        return ids;
    }
    fs::path audio(std::string_view name) const { return paths::project_audio_dir(m_id) / name; }
    void make_audio(std::string_view name) const { write_file(audio(name), "RIFF"); }

    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    const std::string m_id = "p1";
};

TEST_F(ParagraphAudioCleanup, RemovesOneDocumentsFilesAndRows) {
    add_row("a1", "ch/one.md", "p_a1.wav");
    add_row("a2", "ch/one.md", "clips/p_a2.wav");  // only the last component counts
    // Names a file that is never created: its deletion fails with a warning, yet the row must
    // still go.
    add_row("a3", "ch/one.md", "p_gone.wav");
    add_row("a4", "ch/one.md", std::nullopt);
    add_row("b1", "two.md", "p_b1.wav");
    // p_a2.wav gets no raw companion, unlike p_a1.wav.
    for (const char* name : {"p_a1.wav", "p_a1.raw.wav", "p_a2.wav", "p_b1.wav", "p_b1.raw.wav"}) {
        make_audio(name);
    }

    ::testing::internal::CaptureStderr();
    delete_file_paragraph_audio(m_id, "ch/one.md");
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // The whole output is compared, so this also proves that the absent raw companion of p_a2.wav
    // causes no warning.
    EXPECT_EQ(printed, "[paragraph_audio_ops] Warning: Failed to delete audio file \"" +
                           audio("p_gone.wav").string() +
                           "\": No such file or directory (os error 2)\n");
    EXPECT_FALSE(fs::exists(audio("p_a1.wav")));
    EXPECT_FALSE(fs::exists(audio("p_a1.raw.wav")));
    EXPECT_FALSE(fs::exists(audio("p_a2.wav")));
    EXPECT_TRUE(fs::exists(audio("p_b1.wav")));
    EXPECT_TRUE(fs::exists(audio("p_b1.raw.wav")));
    EXPECT_EQ(rows(), std::vector<std::string>{"b1"});
}

TEST_F(ParagraphAudioCleanup, FileAnotherDocumentStillNamesIsKept) {
    // Databases from before narration files were named by row: a copied
    // document's rows name the original's files.
    add_row("a1", "one.md", "p_a1.wav");
    add_row("c1", "copy.md", "p_a1.wav");
    make_audio("p_a1.wav");
    make_audio("p_a1.raw.wav");

    ::testing::internal::CaptureStderr();
    delete_file_paragraph_audio(m_id, "one.md");
    // Keeping a shared file is a normal outcome, so nothing is printed. The raw companion shares
    // the fate of the file the row names.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::exists(audio("p_a1.wav")));
    EXPECT_TRUE(fs::exists(audio("p_a1.raw.wav")));
    EXPECT_EQ(rows(), std::vector<std::string>{"c1"});
}

TEST_F(ParagraphAudioCleanup, DocumentOfAProjectWithoutDatabaseIsReported) {
    // SetUp has already created the database, so it is removed again here.
    fs::remove(paths::project_db_path(m_id));
    ::testing::internal::CaptureStderr();
    delete_file_paragraph_audio(m_id, "one.md");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[paragraph_audio_ops] Failed to open DB for audio cleanup (one.md): Not found: "
              "Project database not found for 'p1'\n");
    // The failed open must not leave a new, empty database behind.
    EXPECT_FALSE(fs::exists(paths::project_db_path(m_id)));
}

TEST_F(ParagraphAudioCleanup, ProjectCleanupRemovesEveryFileSilentlyAndKeepsRows) {
    add_row("a1", "one.md", "p_a1.wav");
    add_row("b1", "two.md", "p_b1.wav");
    add_row("c1", "two.md", "p_missing.wav");
    add_row("d1", "two.md", std::nullopt);
    for (const char* name : {"p_a1.wav", "p_a1.raw.wav", "p_b1.wav", "unrelated.wav"}) {
        make_audio(name);
    }

    ::testing::internal::CaptureStderr();
    delete_project_paragraph_audio_files(m_id);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_FALSE(fs::exists(audio("p_a1.wav")));
    EXPECT_FALSE(fs::exists(audio("p_a1.raw.wav")));
    EXPECT_FALSE(fs::exists(audio("p_b1.wav")));
    // No row names this file, so it survives: the cleanup goes by the rows and doesn't empty the
    // folder. The missing p_missing.wav, by contrast with the cleanup of one document, brings no
    // warning.
    EXPECT_TRUE(fs::exists(audio("unrelated.wav")));
    EXPECT_EQ(rows(), (std::vector<std::string>{"a1", "b1", "c1", "d1"}));
}

TEST_F(ParagraphAudioCleanup, ProjectWithoutDatabaseIsLeftAlone) {
    fs::remove(paths::project_db_path(m_id));
    make_audio("p_a1.wav");
    ::testing::internal::CaptureStderr();
    delete_project_paragraph_audio_files(m_id);
    delete_project_paragraph_audio_files("..");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // With no database there are no rows to say which files belong to narrations, so even a file
    // with a matching name stays.
    EXPECT_TRUE(fs::exists(audio("p_a1.wav")));
    EXPECT_FALSE(fs::exists(paths::project_db_path(m_id)));
}

}  // namespace
}  // namespace tolvane::audio
