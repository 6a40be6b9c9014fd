/*
 * Runs the project commands (create, read, list, update, delete and open with tree) against a
 * temporary data folder named by TOLVANE_DATA_DIR. A project is a folder under projects with
 * .studio/project.json and .studio/project.db; tests either create one through the API or plant a
 * record by hand to get states the API does not make. A manual clock fixes the time stamps and
 * with them the list order. The delete tests also run a second thread against the same folder,
 * since the delete has to succeed while entries vanish or appear under it.
 */
#include "project/projects.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/files_that_go.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// Sorted, because a directory iterator gives no fixed order and the results are compared as whole
// lists. It does not descend into subfolders, and it throws when the folder is missing, so a call
// also proves that the folder exists.
std::vector<std::string> entries_of(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Projects : public ::testing::Test {
protected:
    // A failed creation marks the test as failed but lets it run on with an empty Project, whose
    // id is empty.
    Project create(std::string_view name = "Novel", std::string_view user = "user-1") {
        auto project = create_project(name, user, m_clock);
        EXPECT_TRUE(project) << project.error().message;
        return project.value_or(Project{});
    }
    // A project folder whose project.json is the given text.
    void plant(const std::string& folder, std::string_view json) {
        // Goes round create_project, so the folder gets no database and the record may be
        // anything, even broken JSON.
        write_file(paths::project_json_path(folder), json);
    }
    // Joins the five fields into one text, so that two records compare in a single expectation.
    // Nothing is escaped, which limits it to values without quotes, backslashes or control
    // characters.
    static std::string json_of(const Project& p) {
        return "{\n  \"id\": \"" + p.id + "\",\n  \"user_id\": \"" + p.user_id +
               "\",\n  \"name\": \"" + p.name + "\",\n  \"created_at\": \"" + p.created_at +
               "\",\n  \"updated_at\": \"" + p.updated_at + "\"\n}";
    }

    // Must stay above m_env, which takes its path from it. Members are destroyed in reverse, so
    // the variable is put back before the folder is removed.
    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    // 2023-11-14T22:13:20.123456789+00:00
    ManualClock m_clock{Clock::WallTime{1'700'000'000'123'456'789ns}};
};

TEST_F(Projects, CreateWritesTheRecordTheDatabaseAndTheTemplates) {
    const Project project = create("Novel", "user-1");
    // The id is a UUID in text form: 32 hex digits and 4 hyphens. Index 14 follows 8 digits, a
    // hyphen, 4 digits and a hyphen, which makes it the version digit.
    EXPECT_EQ(project.id.size(), 36u);
    EXPECT_EQ(project.id[14], '4');
    EXPECT_EQ(project.user_id, "user-1");
    EXPECT_EQ(project.created_at, "2023-11-14T22:13:20.123456789+00:00");
    EXPECT_EQ(project.updated_at, project.created_at);

    // The file is compared byte for byte: two spaces of indent, this key order and no newline at
    // the end.
    EXPECT_EQ(read_file(paths::project_json_path(project.id)),
              "{\n"
              "  \"id\": \"" +
                  project.id +
                  "\",\n"
                  "  \"user_id\": \"user-1\",\n"
                  "  \"name\": \"Novel\",\n"
                  "  \"created_at\": \"2023-11-14T22:13:20.123456789+00:00\",\n"
                  "  \"updated_at\": \"2023-11-14T22:13:20.123456789+00:00\"\n"
                  "}");
    // Listed before the test opens the database itself, so project.db must come from the creation.
    const auto studio = entries_of(paths::project_studio_dir(project.id));
    EXPECT_TRUE(std::find(studio.begin(), studio.end(), "project.json") != studio.end());
    EXPECT_TRUE(std::find(studio.begin(), studio.end(), "project.db") != studio.end());

    auto db = open_project_db(project.id);
    ASSERT_TRUE(db) << db.error().display();
    // Gives one row per template, with its fields packed into one text as name:type:default:order.
    // The ifnull calls matter: in SQL, joining a NULL makes the whole text NULL, and group_concat
    // skips NULLs, so a field without a default would silently vanish. The rowid order is the
    // order of insertion.
    auto rows = db->prepare(
        "SELECT t.project_id, t.name, ifnull(t.description, '-'), count(f.id), "
        "group_concat(f.field_name || ':' || f.field_type || ':' || ifnull(f.default_value, '-') "
        "|| ':' || f.sort_order, ' ') "
        "FROM metadata_templates t JOIN template_fields f ON f.template_id = t.id "
        "GROUP BY t.id ORDER BY t.rowid");
    ASSERT_TRUE(rows);
    std::vector<std::string> seen;
    while (*rows->step() == sqlite::Step::Row) {
        EXPECT_EQ(rows->column_text(0), project.id);
        seen.push_back(rows->column_text(1) + " | " + rows->column_text(2) + " | " +
                       rows->column_text(3) + " | " + rows->column_text(4));
    }
    // In "skills:list:[]:2" the default is the two-character text [] and the sort order is 2; in
    // "name:string:-:0" the dash stands for no default.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Character | Template for character files | 5 | name:string:-:0 "
                        "age:number:-:1 skills:list:[]:2 items:list:[]:3 description:string:-:4",
                        "Location | Template for location/setting files | 4 | name:string:-:0 "
                        "type:string:city:1 connected_to:list:[]:2 description:string:-:3",
                        "Item | Template for item/object files | 4 | name:string:-:0 "
                        "type:string:misc:1 quantity:number:1:2 description:string:-:3",
                        "Event | Template for event/scene files | 4 | name:string:-:0 "
                        "date:string:-:1 participants:list:[]:2 description:string:-:3",
                    }));
}

TEST_F(Projects, NamesKeepTheirTextAndEscapeOnlyWhatJsonNeeds) {
    // The bytes c3 a9 are é in UTF-8. The letter t may follow the escape directly because it is no
    // hex digit and so ends it.
    const std::string name = "Quote \" slash \\ tab\t \xc3\xa9t\xc3\xa9 </b>";
    const Project project = create(name);
    const std::string text = read_file(paths::project_json_path(project.id));
    EXPECT_NE(text.find(R"("name": "Quote \" slash \\ tab\t )"
                        "\xc3\xa9t\xc3\xa9 </b>\""),
              std::string::npos)
        << text;
    auto read = read_project_metadata(project.id);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->name, name);
}

TEST_F(Projects, ReadsAnyKeyOrderAndIgnoresUnknownKeys) {
    // The unknown key holds a nested array and object, so skipping it means skipping a whole
    // value. The times "c" and "u" are accepted, which shows that reading does not check their
    // format.
    plant("p1", R"({"updated_at": "u", "extra": [1, {"x": null}], "name": "N",
                    "created_at": "c", "user_id": "who", "id": "p1"})");
    auto project = read_project_metadata("p1");
    ASSERT_TRUE(project) << project.error().display();
    EXPECT_EQ(json_of(*project), json_of(Project{"p1", "who", "N", "c", "u"}));
}

// Holds the text of one project.json and the full error it must give, prefix and position
// included.
struct BadRecordCase {
    const char* name;
    const char* contents;
    const char* error;  // the command's text
};

class BadRecord : public Projects, public ::testing::WithParamInterface<BadRecordCase> {};

// An unreadable record fails get_project with its error text and leaves the
// project out of the list.
TEST_P(BadRecord, FailsReadingAndIsLeftOutOfTheList) {
    plant("p1", GetParam().contents);
    auto project = read_project_metadata("p1");
    ASSERT_FALSE(project);
    EXPECT_EQ(project.error().display(), GetParam().error);

    // One bad record does not fail the list. It is the sole project here, so the list comes back
    // empty.
    auto listed = list_projects();
    ASSERT_TRUE(listed) << listed.error().message;
    EXPECT_TRUE(listed->empty());
}

// Columns point at the end of the token where reading stopped: null ends at column 28, and a
// missing field is noticed at the closing brace, column 63. The invalid UTF-8 case reports an I/O
// error without a position, because the text is refused before it is parsed as JSON.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecord,
    ::testing::Values(
        BadRecordCase{"missing_user_id",
                      R"({"id": "p1", "name": "N", "created_at": "c", "updated_at": "u"})",
                      "Serialization error: missing field `user_id` at line 1 column 63"},
        BadRecordCase{
            "null_user_id",
            R"({"id": "p1", "user_id": null, "name": "N", "created_at": "c", "updated_at": "u"})",
            "Serialization error: invalid type: null, expected a string at line 1 column 28"},
        BadRecordCase{
            "number_name",
            R"({"id": "p1", "user_id": "u", "name": 7, "created_at": "c", "updated_at": "u"})",
            "Serialization error: invalid type: integer `7`, expected a string at line 1 "
            "column 38"},
        BadRecordCase{
            "repeated_key",
            R"({"id": "p1", "id": "p2", "user_id": "u", "name": "N", "created_at": "c", "updated_at": "u"})",
            "Serialization error: duplicate field `id` at line 1 column 17"},
        BadRecordCase{
            "not_an_object", R"("p1")",
            "Serialization error: invalid type: string \"p1\", expected struct Project at "
            "line 1 column 4"},
        BadRecordCase{"malformed", "{",
                      "Serialization error: EOF while parsing an object at line 1 column 1"},
        BadRecordCase{"not_utf8", "{\"id\": \"\xff\"}",
                      "I/O error: stream did not contain valid UTF-8"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Projects, MissingAndInvalidIdsAreNotFound) {
    // Planting the record and removing it again leaves p1 as a folder with an empty .studio, the
    // case of a project folder without a record.
    plant("p1", "{}");
    fs::remove(paths::project_json_path("p1"));
    for (const std::string id : {"p1", "absent", "", ".", "..", "a/b"}) {
        EXPECT_EQ(read_project_metadata(id).error().display(),
                  "Not found: Project '" + id + "' not found")
            << id;
        // An update must not bring a missing project into being by writing a new record.
        EXPECT_EQ(update_project(id, "x").error().display(),
                  "Not found: Project '" + id + "' not found");
        EXPECT_EQ(get_project_with_tree(id).error().display(),
                  "Not found: Project '" + id + "' not found");
    }
    // Nothing was made for them, not even a .studio folder.
    EXPECT_EQ(entries_of(paths::project_studio_dir("p1")), std::vector<std::string>{});
    // p1 was planted by the test; none of the other ids left a folder behind.
    EXPECT_EQ(entries_of(paths::projects_dir()), std::vector<std::string>{"p1"});
}

// Saving a record is for projects that exist. The data folder stays empty, so not even the
// projects folder is made on the way to the refusal.
TEST_F(Projects, SavingForAMissingProjectCreatesNothing) {
    auto saved = save_project_metadata(Project{"ghost", "u", "N", "c", "u"});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "Not found: Project 'ghost' not found");
    EXPECT_TRUE(fs::is_empty(m_data.path()));
}

TEST_F(Projects, ListIsNewestFirstAndSkipsWhatIsNotAProject) {
    const Project older = create("older");
    // Without this step both projects would carry the same time and their order would depend on
    // the folder.
    m_clock.advance(5s);
    const Project newer = create("newer");
    fs::create_directories(paths::project_dir("empty_folder"));
    plant("broken", "{\"id\": ");
    write_file(paths::projects_dir() / "stray.txt", "not a project");
    // The listed id is the one inside the record, not the folder name.
    plant("alias", json_of(Project{"real-id", "u", "aliased", "c", "2000-01-01T00:00:00+00:00"}));

    auto listed = list_projects();
    ASSERT_TRUE(listed) << listed.error().message;
    std::vector<std::string> ids;
    for (const Project& p : *listed) ids.push_back(p.id);
    // The order follows updated_at. The planted record comes last because of its year 2000; its
    // created_at of "c" would sort before any digit in a newest-first comparison of texts. The
    // empty folder, the broken record and the stray file are skipped without an error.
    EXPECT_EQ(ids, (std::vector<std::string>{newer.id, older.id, "real-id"}));
}

// The clock is never advanced, so the six records have equal times, and the sort has to be stable
// to keep them as the folder lists them.
TEST_F(Projects, ListKeepsTheFolderOrderOfEqualTimes) {
    std::vector<std::string> created;
    for (int i = 0; i < 6; ++i) created.push_back(create("same time").id);
    std::vector<std::string> folder_order;
    // Read with a plain iterator and not with entries_of, which would sort the names and lose the
    // order under test.
    for (const auto& entry : fs::directory_iterator(paths::projects_dir())) {
        folder_order.push_back(entry.path().filename().string());
    }
    auto listed = list_projects();
    ASSERT_TRUE(listed) << listed.error().message;
    std::vector<std::string> ids;
    for (const Project& p : *listed) ids.push_back(p.id);
    EXPECT_EQ(ids, folder_order);
}

// The data folder exists at this point but its projects folder does not; listing makes it and
// answers an empty list.
TEST_F(Projects, ListWithoutProjectsFolderCreatesIt) {
    auto listed = list_projects();
    ASSERT_TRUE(listed) << listed.error().message;
    EXPECT_TRUE(listed->empty());
    EXPECT_TRUE(fs::is_directory(paths::projects_dir()));
}

// One way in which a data folder cannot be made, with the system's words expected for a normal
// user and for root.
struct UnusableDataFolderCase {
    const char* name;
    // Where the data folder is set, given a scratch folder to prepare.
    std::function<fs::path(const fs::path& scratch)> place;
    const char* reason;  // the system's words for why it cannot be made
    // Its words when run as root, who passes through permission bits; none
    // where root could make it.
    const char* root_reason;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter. Without it,
// a struct that holds a std::function would be shown as raw bytes.
void PrintTo(const UnusableDataFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class UnusableDataFolder : public Projects,
                           public ::testing::WithParamInterface<UnusableDataFolderCase> {};

// A data folder the projects cannot be kept in refuses the list and a creation
// with the I/O error's text and kind, and names, for the page, the folder and
// the system's words for why; nothing is made.
TEST_P(UnusableDataFolder, RefusesListAndCreateNamingTheFolderAndWhy) {
    const UnusableDataFolderCase& c = GetParam();
    const bool as_root = geteuid() == 0;
    // Root can write into a folder without write permission, so the creation would succeed and
    // there is no refusal to check.
    if (as_root && c.root_reason == nullptr) GTEST_SKIP() << "root ignores permission bits";
    const std::string reason = as_root ? c.root_reason : c.reason;
    TempDir scratch;
    const fs::path folder = c.place(scratch.path());
    // Replaces the fixture's data folder until the end of this test. It is declared after scratch,
    // so the variable is restored before the scratch folder is removed.
    ScopedEnv data("TOLVANE_DATA_DIR", folder.string());
    // The pairs form a JSON object, which nlohmann writes with its keys in alphabetical order and
    // without spaces. The record is compared as text, so the order matters.
    const std::string record = nlohmann::json{
        {"cause", "data_folder_unusable"},
        {"path", folder.string()},
        {"reason", reason}}.dump();
    ::testing::internal::CaptureStdout();
    auto listed = list_projects();
    auto created = create_project("Novel", "user-1", m_clock);
    ::testing::internal::GetCapturedStdout();
    // The capture has ended by now. A failing ASSERT returns at once and would otherwise leave
    // standard output captured for the tests that follow.
    ASSERT_FALSE(listed);
    ASSERT_FALSE(created);
    for (const Rejection& refused : {listed.error(), created.error()}) {
        EXPECT_EQ(refused.message, "I/O error: " + reason);
        EXPECT_EQ(refused.kind, ErrorKind::Io);
        EXPECT_EQ(refused.record, record);
    }
    // Writable again, so that the scratch folder can go.
    fs::permissions(scratch.path(), fs::perms::owner_all, fs::perm_options::add);
    // For the case with a plain file, this path runs through that file; exists answers false for
    // it and does not throw.
    EXPECT_FALSE(fs::exists(folder / "projects"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableDataFolder,
    ::testing::Values(
        UnusableDataFolderCase{"a_file_in_its_place",
                               [](const fs::path& scratch) {
                                   // A plain file sits where the folder should be, so making a
                                   // folder beneath it fails for root as well, with the same
                                   // words.
                                   write_file(scratch / "data", "not a folder");
                                   return scratch / "data";
                               },
                               "Not a directory (os error 20)", "Not a directory (os error 20)"},
        UnusableDataFolderCase{"in_a_folder_without_write_permission",
                               [](const fs::path& scratch) {
                                   // Read and execute let the process enter the folder, but
                                   // without write nothing can be made in it.
                                   fs::permissions(scratch,
                                                   fs::perms::owner_read | fs::perms::owner_exec);
                                   return scratch / "data";
                               },
                               "Permission denied (os error 13)", nullptr},
        // The kernel's own tree takes no folders, from root either.
        UnusableDataFolderCase{
            "in_the_kernels_tree", [](const fs::path&) { return fs::path("/sys/tolvane-data"); },
            "Permission denied (os error 13)", "Operation not permitted (os error 1)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Projects, UpdateRenamesAndMovesUpdatedAt) {
    const Project project = create("First");
    m_clock.advance(90s);
    // No new name still counts as an update: the name stays and updated_at moves by 90 seconds,
    // from 22:13:20 to 22:14:50.
    auto kept = update_project(project.id, std::nullopt, m_clock);
    ASSERT_TRUE(kept) << kept.error().display();
    EXPECT_EQ(kept->name, "First");
    EXPECT_EQ(kept->created_at, project.created_at);
    EXPECT_EQ(kept->updated_at, "2023-11-14T22:14:50.123456789+00:00");

    // An empty text is a name like any other and differs from nullopt, which means keep the old
    // one.
    auto renamed = update_project(project.id, "", m_clock);
    ASSERT_TRUE(renamed) << renamed.error().display();
    EXPECT_EQ(renamed->name, "");
    // What the update returns is also what it wrote to disk.
    EXPECT_EQ(json_of(*read_project_metadata(project.id)), json_of(*renamed));
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(entries_of(paths::project_studio_dir(project.id)),
              (std::vector<std::string>{"project.db", "project.json"}));
}

TEST_F(Projects, DeleteRemovesTheFolderAndIgnoresMissingIds) {
    const Project project = create();
    // Gives the project content outside .studio, so that the delete has a nested folder to remove
    // too.
    write_file(paths::project_dir(project.id) / "chapters/one.md", "text");
    testing::make_bare_project("no_database");
    const Project keeper = create("keeper");

    // Deleting is idempotent: an id without a folder counts as already deleted.
    EXPECT_TRUE(delete_project("absent"));
    EXPECT_TRUE(delete_project(project.id));
    EXPECT_TRUE(delete_project("no_database"));
    EXPECT_EQ(entries_of(paths::projects_dir()), std::vector<std::string>{keeper.id});
    EXPECT_TRUE(read_project_metadata(keeper.id));
}

// An id that is no single path component names no project: the delete says
// so as the opening does, and removes nothing, wherever the id would lead.
TEST_F(Projects, DeleteOfAnIdThatIsNoPathComponentIsNotFound) {
    const Project kept = create();
    // Built with a count, since a "\0" literal would append nothing. A C call stops at the NUL, so
    // an unchecked id of this kind would reach the real project's folder.
    const std::string with_nul = kept.id + std::string(1, '\0');
    // Joined to the projects folder unchecked, these would lead to the data folder or beside it,
    // to /etc (an absolute path replaces what it is joined to), to the projects folder itself, or
    // into the kept project's .studio.
    for (const std::string& id : std::vector<std::string>{"../" + kept.id, "/etc", with_nul, "",
                                                          ".", "..", kept.id + "/.studio"}) {
        const auto deleted = delete_project(id);
        ASSERT_FALSE(deleted) << id;
        // The delete's error is already the display text, while the opening's is an error object,
        // hence display() on one side.
        EXPECT_EQ(deleted.error(), get_project(id).error().display());
        EXPECT_EQ(deleted.error(), "Not found: Project '" + id + "' not found");
    }
    EXPECT_TRUE(read_project_metadata(kept.id));
    EXPECT_EQ(entries_of(paths::project_studio_dir(kept.id)),
              (std::vector<std::string>{"project.db", "project.json"}));
}

// Another thread may remove an entry while the project goes: a database
// connection that closes takes its write-ahead files with it, a save renames
// its temporary file. The delete still removes everything and succeeds.
TEST_F(Projects, DeleteSucceedsWhenEntriesGoUnderIt) {
    // The outcome depends on how the threads interleave, so a single round could pass by luck.
    for (int round = 0; round < 20; ++round) {
        const Project project = create();
        TextResult<void> deleted;
        // The delete runs inside the callback, while the helper has entries of the notes folder
        // going away. Its result is carried out through the variable declared above.
        testing::while_files_go(paths::project_dir(project.id) / "notes", 400,
                                [&] { deleted = delete_project(project.id); });
        ASSERT_TRUE(deleted) << "round " << round << ": " << deleted.error();
        EXPECT_FALSE(fs::exists(paths::project_dir(project.id))) << "round " << round;
    }
}

// A window that hears of an agent's changes reads the project's database
// again while the agent deletes the project; an opening in that moment makes
// the database's write-ahead files anew. The delete still removes everything
// and succeeds, and the reader finds the project gone.
TEST_F(Projects, DeleteSucceedsWhileAnotherThreadOpensTheDatabase) {
    for (int round = 0; round < 40; ++round) {
        const Project project = create();
        // Declared before the reader, so it outlives the thread that polls it.
        std::atomic<bool> done = false;
        std::jthread reader([&] {
            while (!done) {
                // The connection closes at the end of each pass, so the loop keeps opening and
                // closing the database. A failed open is expected once the project is gone and is
                // ignored.
                if (auto db = open_project_db(project.id)) {
                    (void)db->exec("SELECT count(*) FROM sqlite_master");
                }
            }
        });
        // Gives the reader time to start, so that the delete meets open connections.
        std::this_thread::sleep_for(2ms);
        const TextResult<void> deleted = delete_project(project.id);
        // Must come before the join and before any ASSERT that can return. The loop watches this
        // flag and not the jthread's stop token, so joining while it is false would wait for ever.
        done = true;
        reader.join();
        ASSERT_TRUE(deleted) << "round " << round << ": " << deleted.error();
        EXPECT_FALSE(fs::exists(paths::project_dir(project.id))) << "round " << round;
    }
    // After all the rounds nothing lies beside the projects folder, so the delete leaves no
    // remains elsewhere in the data folder.
    EXPECT_EQ(entries_of(m_data.path()), std::vector<std::string>{"projects"});
}

TEST_F(Projects, WithTreeCarriesTheRecordAndTheDocuments) {
    const Project project = create();
    write_file(paths::project_dir(project.id) / "chapters/one.md", "text");
    auto with_tree = get_project_with_tree(project.id);
    ASSERT_TRUE(with_tree) << with_tree.error().display();
    EXPECT_EQ(with_tree->id, project.id);
    EXPECT_EQ(with_tree->updated_at, project.updated_at);
    std::vector<std::string> names;
    for (const TreeNode& node : with_tree->tree) names.push_back(node.node_type + " " + node.name);
    // The tree is a flat list in which a folder comes before its files. The .studio folder exists
    // in this project but is not among the nodes.
    EXPECT_EQ(names, (std::vector<std::string>{"folder chapters", "file one.md"}));
}

}  // namespace
}  // namespace tolvane::project
