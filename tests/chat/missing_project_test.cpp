// Every command of the store refuses a project without a database with the
// project store's not-found text, and creates nothing on the way.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "chat_fixture.hpp"
#include "infra/paths.hpp"

namespace tolvane::chat::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct CommandCase {
    std::string command;
    json arguments;  // without projectId
};

class MissingProject : public ChatStoreTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    std::string refused_for(const std::string& project_id) const {
        json arguments = GetParam().arguments;
        arguments["projectId"] = project_id;
        return refused(GetParam().command, arguments.dump());
    }
};

TEST_P(MissingProject, IsNotFoundWithoutAProjectFolder) {
    EXPECT_EQ(refused_for("missing"), "Not found: Project database not found for 'missing'");
    EXPECT_FALSE(fs::exists(paths::project_dir("missing")));
}

TEST_P(MissingProject, IsNotFoundWhenOnlyTheDatabaseIsGone) {
    const fs::path studio = paths::project_studio_dir(project);
    for (const char* name : {"project.db", "project.db-wal", "project.db-shm"}) {
        fs::remove(studio / name);
    }
    EXPECT_EQ(refused_for(project), "Not found: Project database not found for '" + project + "'");
    EXPECT_FALSE(fs::exists(studio / "project.db"));
    EXPECT_FALSE(fs::exists(studio / "knowledge.db"));
    EXPECT_FALSE(fs::exists(studio / "chat_summaries"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MissingProject,
    ::testing::Values(
        CommandCase{"create_conversation", {{"title", "A"}}},
        CommandCase{"list_conversations", json::object()},
        CommandCase{"get_conversation", {{"conversationId", "c1"}}},
        CommandCase{"update_conversation_writing_style",
                    {{"conversationId", "c1"}, {"writingStyle", "formal"}}},
        CommandCase{"delete_conversation", {{"conversationId", "c1"}}},
        CommandCase{"add_message", {{"conversationId", "c1"}, {"role", "user"}, {"content", "Hi"}}},
        CommandCase{"get_messages", {{"conversationId", "c1"}, {"limit", 10}, {"offset", 0}}},
        CommandCase{"delete_message", {{"messageId", "m1"}}}),
    [](const auto& param_info) { return param_info.param.command; });

}  // namespace
}  // namespace tolvane::chat::testing
