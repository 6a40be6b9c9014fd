// The statistics and the reset answer a failure in SQLite's own words with no
// kind; one whose result code says the database or disk is full carries the
// record of a full disk beside them, one with another cause carries none.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "infra/paths.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/commands.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge_fixture.hpp"
#include "support/command_call.hpp"
#include "support/folder_with_room.hpp"
#include "support/own_text_failure.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::knowledge {
namespace {

using testing::axis_vector;
using testing::KnowledgeTest;
using tolvane::testing::Cause;
using tolvane::testing::FolderWithRoom;
using tolvane::testing::is_own_text;
using tolvane::testing::Room;

constexpr std::string_view PROJECT = "novel";

// What the data directory holds when the command runs.
enum class Scene {
    NeverIndexed,
    // A chunk is stored, and a connection keeps the database open.
    ChunkHeldOpen,
    // knowledge.db holds bytes that are no database.
    NoDatabaseInTheFile,
    // Another connection holds the write lock for longer than the busy timeout.
    WriteLockHeldElsewhere,
};

struct DatabaseFailureCase {
    const char* name;
    Room room;
    Scene scene;
    const char* command;
    const char* text;
    Cause cause;

    friend void PrintTo(const DatabaseFailureCase& c, std::ostream* out) { *out << c.name; }
};

class DatabaseFailures : public KnowledgeTest,
                         public ::testing::WithParamInterface<DatabaseFailureCase> {
protected:
    void SetUp() override {
        m_folder = FolderWithRoom::make(GetParam().room);
        if (!m_folder) GTEST_SKIP() << "this process may not mount a file system";
        m_folder_env.emplace("TOLVANE_DATA_DIR", m_folder->path().string());
        set_the_scene();
        m_folder->use_up();
    }

    void set_the_scene() {
        switch (GetParam().scene) {
            case Scene::NeverIndexed:
                break;
            case Scene::ChunkHeldOpen:
                hold_open_with_a_chunk();
                break;
            case Scene::NoDatabaseInTheFile:
                tolvane::testing::write_file(paths::knowledge_db_path(PROJECT),
                                             "these bytes are no database at all");
                break;
            case Scene::WriteLockHeldElsewhere:
                hold_open_with_a_chunk();
                ASSERT_TRUE(m_held->exec("BEGIN IMMEDIATE"));
                break;
        }
    }

    void hold_open_with_a_chunk() {
        auto db = open_knowledge_db(PROJECT);
        ASSERT_TRUE(db);
        ASSERT_TRUE(insert_chunks(*db, FILE_SOURCE, "a.md",
                                  {{"one", std::nullopt, 0, axis_vector(1)}}, content_hash("one")));
        m_held.emplace(std::move(*db));
    }

    std::unique_ptr<FolderWithRoom> m_folder;
    std::optional<tolvane::testing::ScopedEnv> m_folder_env;
    std::optional<sqlite::Connection> m_held;
};

TEST_P(DatabaseFailures, AnswerSqlitesWordsAndTheRecordOfAFullDisk) {
    const DatabaseFailureCase& c = GetParam();
    const std::string arguments = R"({"projectId":")" + std::string(PROJECT) + R"("})";
    EXPECT_TRUE(
        is_own_text(tolvane::testing::call_command(
                        tolvane::testing::command_named(command_table(), c.command), arguments),
                    c.text, c.cause));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DatabaseFailures,
    ::testing::Values(
        DatabaseFailureCase{"StatsOnAFullDisk", Room::NoBytes, Scene::NeverIndexed,
                            "knowledge_stats", "database or disk is full", Cause::FullDisk},
        DatabaseFailureCase{"StatsOfAFileThatIsNoDatabase", Room::Plenty,
                            Scene::NoDatabaseInTheFile, "knowledge_stats", "file is not a database",
                            Cause::Other},
        DatabaseFailureCase{"ResetOnAFullDisk", Room::NoBytes, Scene::ChunkHeldOpen,
                            "knowledge_reset", "database or disk is full", Cause::FullDisk},
        DatabaseFailureCase{"ResetOfALockedDatabase", Room::Plenty, Scene::WriteLockHeldElsewhere,
                            "knowledge_reset", "database is locked", Cause::Other}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::knowledge
