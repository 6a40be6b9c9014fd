// Every command of the store refuses a project without a database with the
// project store's not-found text and kind, and creates nothing on the way.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "chat_fixture.hpp"
#include "infra/paths.hpp"

namespace tolvane::chat::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One command with otherwise complete arguments; its name also names the test.
struct CommandCase {
    std::string command;
    json arguments;  // without projectId
};

class MissingProject : public ChatStoreTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    // The parameter is constant and shared, so the project id is added to a copy. Text and kind
    // are checked separately, since a caller may rely on either.
    void expect_not_found(const std::string& project_id) const {
        json arguments = GetParam().arguments;
        arguments["projectId"] = project_id;
        const tolvane::testing::CommandReply reply = call(GetParam().command, arguments.dump());
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text, "Not found: Project database not found for '" + project_id + "'");
        EXPECT_EQ(reply.kind, ErrorKind::NotFound);
    }
};

TEST_P(MissingProject, IsNotFoundWithoutAProjectFolder) {
    expect_not_found("missing");
    EXPECT_FALSE(fs::exists(paths::project_dir("missing")));
}

// The project's folder stays and the database goes together with its write-ahead files, which
// belong to it. `fs::remove` merely returns false for a file that is not there, so it does not
// matter whether the last two exist.
TEST_P(MissingProject, IsNotFoundWhenOnlyTheDatabaseIsGone) {
    const fs::path studio = paths::project_studio_dir(project);
    for (const char* name : {"project.db", "project.db-wal", "project.db-shm"}) {
        fs::remove(studio / name);
    }
    expect_not_found(project);
    // Opening a SQLite file can create it, so a command that opened before checking would leave
    // one of these behind.
    EXPECT_FALSE(fs::exists(studio / "project.db"));
    EXPECT_FALSE(fs::exists(studio / "knowledge.db"));
    EXPECT_FALSE(fs::exists(studio / "chat_summaries"));
}

// The arguments are filled in so that the missing project is the reason for the refusal and not a
// missing field. A new store command needs a line here to be covered.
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
