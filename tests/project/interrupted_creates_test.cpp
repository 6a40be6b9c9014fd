// The start-up sweep of the folders that creates an ended process left short
// of a whole project: a folder holding nothing a user wrote (at most the
// record, or else the database of a create whose mark is still there) goes
// once it has been left alone for five minutes; one holding anything more
// stays, however old, and so does a database without its record that no
// create marked, whatever it holds.

#include "project/interrupted_creates.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "chat/conversations.hpp"
#include "chat/messages.hpp"
#include "infra/paths.hpp"
#include "project/metadata_templates.hpp"
#include "project/projects.hpp"
#include "storyboard/shot_store.hpp"
#include "support/app_result.hpp"
#include "support/file_times.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view ID = "6f1c1a52-4d0e-4a8e-9b7a-2f0c5d3e8a11";
constexpr std::string_view RECORD_TEMPORARY = ".studio/.project.json.tmp-a1b2c3d4e5f6";
// What a create writes before anything else and removes once its record is in.
constexpr std::string_view CREATE_MARK = ".studio/project.creating";
constexpr std::string_view MARK_TEMPORARY = ".studio/.project.creating.tmp-a1b2c3d4e5f6";

// One entry of the project folder, by its path there: a folder when it ends
// in "/", a link to `link_to` when that is given, else a file.
struct Planted {
    std::string path;
    std::string link_to = {};
};

struct LeftFolder {
    std::string name;
    std::vector<Planted> entries;
    bool goes;
};

class LeftFolders : public ::testing::Test {
protected:
    fs::path folder() const { return paths::project_dir(ID); }

    // Plants the case's entries, then dates them all, the folder itself included.
    void plant(const std::vector<Planted>& entries) const {
        fs::create_directories(folder());
        for (const Planted& entry : entries) {
            const fs::path path = folder() / entry.path;
            fs::create_directories(path.parent_path());
            if (!entry.link_to.empty()) {
                fs::create_symlink(m_data / entry.link_to, path);
            } else if (entry.path.ends_with('/')) {
                fs::create_directories(path);
            } else {
                testing::write_file(path, "x");
            }
        }
    }
    void date_everything(std::chrono::seconds age) const { date_everything(folder(), age); }
    void date_everything(const fs::path& project, std::chrono::seconds age) const {
        for (const auto& entry : fs::recursive_directory_iterator(project))
            testing::set_modification_time(entry.path(), m_now - age);
        testing::set_modification_time(project, m_now - age);
    }

    const testing::TempDir m_data;
    const testing::ScopedEnv m_data_dir{"TOLVANE_DATA_DIR", m_data.path().string()};
    const Clock::WallTime m_now = std::chrono::system_clock::now();
};

class InterruptedCreates : public LeftFolders, public ::testing::WithParamInterface<LeftFolder> {};

TEST_P(InterruptedCreates, NothingAUserWroteGoesAfterFiveMinutes) {
    const LeftFolder& left = GetParam();
    testing::write_file(m_data / "elsewhere/project.json", "{}");
    plant(left.entries);

    date_everything(4min + 59s);
    EXPECT_EQ(sweep_interrupted_creates(m_now), 0u);
    EXPECT_TRUE(fs::exists(folder())) << "removed before five minutes";

    date_everything(5min);
    EXPECT_EQ(sweep_interrupted_creates(m_now), left.goes ? 1u : 0u);
    EXPECT_EQ(fs::exists(folder()), !left.goes);
    EXPECT_TRUE(fs::exists(m_data / "elsewhere/project.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterruptedCreates,
    ::testing::Values(
        LeftFolder{"EmptyFolder", {}, true}, LeftFolder{"EmptyStudio", {{".studio/"}}, true},
        LeftFolder{"RecordTemporaryAlone", {{std::string(RECORD_TEMPORARY)}}, true},
        LeftFolder{"RecordWithoutDatabase", {{".studio/project.json"}}, true},
        LeftFolder{"RecordAndItsTemporary",
                   {{".studio/project.json"}, {std::string(RECORD_TEMPORARY)}},
                   true},
        LeftFolder{"DatabasePresent", {{".studio/project.json"}, {".studio/project.db"}}, false},
        // A create marks the folder first and writes the record last, once the
        // database and its templates are in.
        LeftFolder{"CreateMarkAlone", {{std::string(CREATE_MARK)}}, true},
        LeftFolder{"CreateMarkTemporaryAlone", {{std::string(MARK_TEMPORARY)}}, true},
        LeftFolder{
            "DatabaseOfAMarkedCreate", {{std::string(CREATE_MARK)}, {".studio/project.db"}}, true},
        LeftFolder{"DatabaseAndItsFilesOfAMarkedCreate",
                   {{std::string(CREATE_MARK)},
                    {".studio/project.db"},
                    {".studio/project.db-wal"},
                    {".studio/project.db-shm"},
                    {".studio/project.db-journal"},
                    {std::string(RECORD_TEMPORARY)}},
                   true},
        // The record went missing from a project (removed by hand, or not yet
        // delivered by a copier that writes the database first).
        LeftFolder{"DatabaseWithoutRecordOrMark", {{".studio/project.db"}}, false},
        LeftFolder{"DatabaseAndItsFilesWithoutRecordOrMark",
                   {{".studio/project.db"},
                    {".studio/project.db-wal"},
                    {".studio/project.db-shm"},
                    {".studio/project.db-journal"}},
                   false},
        // The create ended but for removing its mark.
        LeftFolder{"MarkBesideRecordAndDatabase",
                   {{std::string(CREATE_MARK)}, {".studio/project.json"}, {".studio/project.db"}},
                   false},
        LeftFolder{"DatabaseOfAMarkedCreateBesideADocument",
                   {{std::string(CREATE_MARK)}, {".studio/project.db"}, {"chapter-1.md"}},
                   false},
        LeftFolder{"DatabaseOfAMarkedCreateBesideOtherFileInStudio",
                   {{std::string(CREATE_MARK)}, {".studio/project.db"}, {".studio/knowledge.db"}},
                   false},
        LeftFolder{"DatabaseIsALink",
                   {{std::string(CREATE_MARK)}, {".studio/project.db", "elsewhere/project.json"}},
                   false},
        LeftFolder{"CreateMarkIsALink",
                   {{std::string(CREATE_MARK), "elsewhere/project.json"}, {".studio/project.db"}},
                   false},
        LeftFolder{
            "WriteAheadLogPresent", {{".studio/project.json"}, {".studio/project.db-wal"}}, false},
        LeftFolder{"DocumentPresent", {{".studio/project.json"}, {"chapter-1.md"}}, false},
        LeftFolder{"ImagePresent", {{".studio/project.json"}, {"assets/images/cover.png"}}, false},
        LeftFolder{"FolderOfTheUser", {{".studio/project.json"}, {"chapters/"}}, false},
        LeftFolder{"SidecarPresent",
                   {{".studio/project.json"}, {".studio/content/916c03b7d6f7081d.json"}},
                   false},
        LeftFolder{"OtherFileInStudio",
                   {{".studio/project.json"}, {".studio/llm_chat_context.md"}},
                   false},
        LeftFolder{"RecordIsALink", {{".studio/project.json", "elsewhere/project.json"}}, false},
        LeftFolder{"StudioIsALink", {{".studio", "elsewhere"}}, false}),
    [](const auto& param_info) { return param_info.param.name; });

// A real project whose record went missing, its database holding what the
// writer made: the sweep never takes it, however long it has been left.
struct StoredRows {
    const char* name;
    void (*write)(const std::string& project_id);
};

class ProjectsWithoutTheirRecord : public LeftFolders,
                                   public ::testing::WithParamInterface<StoredRows> {
protected:
    // A whole project, made by the store, then its record removed.
    std::string project_without_record() const {
        auto created = create_project("Film", "u");
        EXPECT_TRUE(created) << created.error().message;
        if (!created) return {};
        GetParam().write(created->id);
        fs::remove(paths::project_json_path(created->id));
        date_everything(paths::project_dir(created->id), 1h);
        return created->id;
    }
};

TEST_P(ProjectsWithoutTheirRecord, Stay) {
    const std::string id = project_without_record();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(sweep_interrupted_creates(m_now), 0u);
    EXPECT_TRUE(fs::is_regular_file(paths::project_db_path(id)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProjectsWithoutTheirRecord,
    ::testing::Values(
        StoredRows{"ChatMessage",
                   [](const std::string& id) {
                       const auto conversation =
                           testing::value_of(chat::ops::insert_conversation(id, "Ideas", "formal"));
                       testing::value_of(chat::ops::insert_message(id, conversation.id, "user",
                                                                   "The harbour at dawn."));
                   }},
        StoredRows{"Template",
                   [](const std::string& id) {
                       testing::value_of(create_template(id, "Creature", std::nullopt));
                   }},
        StoredRows{"Shot",
                   [](const std::string& id) {
                       testing::value_of(storyboard::create_shot({.project_id = id,
                                                                  .file_path = "chapter-1.md",
                                                                  .start_paragraph_id = "p1",
                                                                  .end_paragraph_id = "p2"}));
                   }},
        // Only what its create wrote: still no create's, once the mark is gone.
        StoredRows{"NothingMore", [](const std::string&) {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A create stopped before its record, as the store wrote it: its database and its mark go.
TEST_F(LeftFolders, AMarkedCreatesRealDatabaseGoes) {
    auto created = create_project("Film", "u");
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_FALSE(fs::exists(paths::project_dir(created->id) / CREATE_MARK))
        << "a finished create keeps its mark";
    fs::remove(paths::project_json_path(created->id));
    testing::write_file(paths::project_dir(created->id) / CREATE_MARK, "");
    date_everything(paths::project_dir(created->id), 5min);
    EXPECT_EQ(sweep_interrupted_creates(m_now), 1u);
    EXPECT_FALSE(fs::exists(paths::project_dir(created->id)));
}

// The folder itself a link: what it points to is not the projects folder's to remove.
TEST_F(LeftFolders, AFolderThatIsALinkStays) {
    fs::create_directories(m_data / "empty");
    fs::create_directories(paths::projects_dir());
    fs::create_symlink(m_data / "empty", folder());
    testing::set_modification_time(m_data / "empty", m_now - 1h);
    testing::set_modification_time(folder(), m_now - 1h);
    EXPECT_EQ(sweep_interrupted_creates(m_now), 0u);
    EXPECT_TRUE(fs::is_symlink(folder()));
    EXPECT_TRUE(fs::exists(m_data / "empty"));
}

}  // namespace
}  // namespace tolvane::project
