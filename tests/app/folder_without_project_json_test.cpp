// A folder under projects/ whose project.json is gone is no project: every
// command taking its id answers as for an id that names nothing, and nothing
// in the data directory is written or removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"
#include "infra/paths.hpp"

namespace tolvane::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::DispatchHarness;
using testing::Reply;

// The table is built before any project exists, so its texts carry placeholders that are filled in
// when the test runs.
struct CommandCase {
    const char* name;
    // "{picked}" may stand here too; it becomes the path of the image file that SetUp writes.
    const char* arguments;  // "{id}" stands for the project id
    bool ok;
    const char* answer;  // "{id}" and "{root}" (the project folder) stand in
};

// Replaces every occurrence of the key: "Project '{id}' not found" with "absent" gives "Project
// 'absent' not found". The search starts again from the beginning after each replacement, so the
// value must not contain the key, or the loop would not end. A text without the key comes back
// unchanged.
std::string filled(std::string text, std::string_view key, std::string_view value) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
        text.replace(at, key.size(), value);
    return text;
}

// Every entry below the folder with its bytes (a folder as "<dir>").
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keyed by relative path, so two snapshots are equal only if the same entries exist with the
    // same bytes. Folders are recorded as well, so even a new empty folder shows up as a
    // difference.
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).string();
        entries[relative] =
            entry.is_directory() ? std::string("<dir>") : tolvane::testing::read_file(entry.path());
    }
    return entries;
}

// The project is made through the real commands and then loses only its record. Its document and
// database stay on disk, so a command that looked only for those would still find them and give
// the wrong answer.
class FolderWithoutProjectJson : public ::testing::TestWithParam<CommandCase> {
protected:
    // The order matters: the tree node needs a project that still has its record, so the record is
    // removed last. A failed ASSERT here also keeps the test body from running.
    void SetUp() override {
        Reply created = m_harness.call("create_project", R"({"name":"Novel","userId":"u1"})");
        ASSERT_TRUE(created.ok) << created.text;
        m_id = json::parse(created.text)["id"];
        const std::string node = json{
            {"projectId", m_id},
            {"parentPath", nullptr},
            {"name", "a.md"},
            {"nodeType", "file"}}.dump();
        ASSERT_TRUE(m_harness.call("create_tree_node", node).ok);
        // Gives the document known bytes, so that a command which rewrites or empties it changes
        // the snapshot.
        tolvane::testing::write_file(paths::project_dir(m_id) / "a.md", "draft");
        // The image really exists, so the copy command's refusal must come from the project and
        // not from a missing source. It lies in the data directory and is therefore part of the
        // snapshot too.
        tolvane::testing::write_file(m_harness.data() / "picked.png", "png bytes");
        // Everything a project has (documents, database) but its record.
        fs::remove(paths::project_json_path(m_id));
    }

    // The picked path goes into the JSON text unescaped, so it must hold no quote or backslash.
    Reply run(const CommandCase& c, const std::string& id) {
        std::string arguments = filled(c.arguments, "{id}", id);
        arguments = filled(arguments, "{picked}", (m_harness.data() / "picked.png").string());
        return m_harness.call(c.name, arguments);
    }
    // Derives the folder from the id it is given, so one row serves both the stripped project and
    // an id that has no folder at all.
    std::string expected(const CommandCase& c, const std::string& id) const {
        return filled(filled(c.answer, "{id}", id), "{root}", paths::project_dir(id).string());
    }

    DispatchHarness m_harness;
    std::string m_id;
};

TEST_P(FolderWithoutProjectJson, AnswersAsForAMissingProjectAndTouchesNothing) {
    const CommandCase& c = GetParam();
    // Taken after SetUp has removed the record, so the comparison covers the command alone.
    const auto before = snapshot(m_harness.data().path());

    Reply reply = run(c, m_id);
    EXPECT_EQ(reply.ok, c.ok) << reply.text;
    EXPECT_EQ(reply.text, expected(c, m_id));
    EXPECT_EQ(snapshot(m_harness.data().path()), before);

    // The same row runs again with an id that never existed. Passing both halves is what shows
    // that the two situations cannot be told apart from the answer.
    Reply missing = run(c, "absent");
    EXPECT_EQ(missing.ok, c.ok) << missing.text;
    EXPECT_EQ(missing.text, expected(c, "absent"));
}

constexpr const char* PROJECT_NOT_FOUND = "Not found: Project '{id}' not found";
// For the stripped project the database file is still on disk, yet the answer is the same: the
// missing record decides, not the missing file.
constexpr const char* DATABASE_NOT_FOUND = "Not found: Project database not found for '{id}'";
// The interface form of a NotFound AppError.
constexpr const char* ITEM_NOT_FOUND = "The requested item could not be found.";
// The document a.md exists in the stripped project, but reading it has to fail as it does for a
// file that is not there. Error 2 is the system's ENOENT.
constexpr const char* NO_SUCH_FILE = "Failed to read file: No such file or directory (os error 2)";

// Not every command fails: delete_project and delete_file_json answer "null" and
// list_project_files an empty list, as they do for an unknown id. For delete_project this means
// success with the folder left in place, since the snapshot must not change. A new command that
// takes a project id needs a row here, with the answer it gives for an unknown id.
INSTANTIATE_TEST_SUITE_P(
    Commands, FolderWithoutProjectJson,
    ::testing::Values(
        CommandCase{"get_project", R"({"projectId":"{id}"})", false, PROJECT_NOT_FOUND},
        CommandCase{"get_project_with_tree", R"({"projectId":"{id}"})", false, PROJECT_NOT_FOUND},
        CommandCase{"update_project", R"({"projectId":"{id}","name":"Saga"})", false,
                    PROJECT_NOT_FOUND},
        CommandCase{"delete_project", R"({"projectId":"{id}"})", true, "null"},
        CommandCase{"get_tree", R"({"projectId":"{id}"})", false,
                    "Directory traversal error: IO error for operation on {root}: No such file or "
                    "directory (os error 2)"},
        CommandCase{"create_tree_node",
                    R"({"projectId":"{id}","parentPath":null,"name":"b.md","nodeType":"file"})",
                    false, PROJECT_NOT_FOUND},
        CommandCase{"create_tree_node",
                    R"({"projectId":"{id}","parentPath":"x","name":"y","nodeType":"folder"})",
                    false, PROJECT_NOT_FOUND},
        CommandCase{"update_tree_node", R"({"projectId":"{id}","oldPath":"a.md","newName":"b.md"})",
                    false, PROJECT_NOT_FOUND},
        CommandCase{"delete_tree_node", R"({"projectId":"{id}","nodePath":"a.md"})", false,
                    PROJECT_NOT_FOUND},
        CommandCase{"get_file_content", R"({"projectId":"{id}","filePath":"a.md"})", false,
                    NO_SUCH_FILE},
        CommandCase{"get_file_content_with_json", R"({"projectId":"{id}","filePath":"a.md"})",
                    false, NO_SUCH_FILE},
        CommandCase{"update_file_content",
                    R"({"projectId":"{id}","filePath":"a.md","content":"x"})", false,
                    PROJECT_NOT_FOUND},
        CommandCase{"save_file_with_dual_format",
                    R"({"projectId":"{id}","filePath":"a.md","jsonContent":"{}",)"
                    R"("markdownContent":"x"})",
                    false, PROJECT_NOT_FOUND},
        CommandCase{"delete_file_json", R"({"projectId":"{id}","filePath":"a.md"})", true, "null"},
        CommandCase{"list_project_files", R"({"projectId":"{id}"})", true, "[]"},
        CommandCase{"save_tree_state",
                    R"({"projectId":"{id}","lastSelectedFilePath":"a.md",)"
                    R"("expandedFolderPaths":[],"scrollPosition":0})",
                    false, DATABASE_NOT_FOUND},
        CommandCase{"get_tree_state", R"({"projectId":"{id}"})", false, DATABASE_NOT_FOUND},
        CommandCase{"clear_tree_state", R"({"projectId":"{id}"})", false, DATABASE_NOT_FOUND},
        CommandCase{"save_project_settings", R"({"input":{"projectId":"{id}","genre":"noir"}})",
                    false, DATABASE_NOT_FOUND},
        CommandCase{"get_project_settings", R"({"projectId":"{id}"})", false, DATABASE_NOT_FOUND},
        CommandCase{"delete_project_settings", R"({"projectId":"{id}"})", false,
                    DATABASE_NOT_FOUND},
        CommandCase{"ensure_assets_folder", R"({"projectId":"{id}"})", false, PROJECT_NOT_FOUND},
        CommandCase{"copy_image_to_project", R"({"projectId":"{id}","sourcePath":"{picked}"})",
                    false, PROJECT_NOT_FOUND},
        CommandCase{"get_templates", R"({"projectId":"{id}"})", false, ITEM_NOT_FOUND},
        CommandCase{"create_template", R"({"projectId":"{id}","name":"Scene"})", false,
                    ITEM_NOT_FOUND},
        CommandCase{"list_assets", R"({"projectId":"{id}"})", false, DATABASE_NOT_FOUND},
        CommandCase{"list_storyboard_shots", R"({"projectId":"{id}","filePath":null})", false,
                    DATABASE_NOT_FOUND},
        CommandCase{"delete_storyboard_shot", R"({"projectId":"{id}","shotId":"s1"})", false,
                    DATABASE_NOT_FOUND}),
    [](const auto& param_info) {
        // Some commands have several rows, and test names must be unique, so the row's index is
        // added: the two create_tree_node rows become create_tree_node_5 and create_tree_node_6.
        return std::string(param_info.param.name) + "_" + std::to_string(param_info.index);
    });

}  // namespace
}  // namespace tolvane::app
