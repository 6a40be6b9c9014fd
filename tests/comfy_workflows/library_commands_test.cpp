// The library's commands through their wrappers, as the interface calls
// them: the camelCase argument keys, the answers' JSON and the refusals'
// text, on an application folder of the test's own.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "comfy_workflows/commands.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "test_graphs.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using tolvane::testing::call_command;
using tolvane::testing::command_named;
using tolvane::testing::CommandReply;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

CommandReply call(std::string_view name, const nlohmann::json& arguments) {
    return call_command(command_named(command_table(), name), arguments.dump());
}

TEST(LibraryCommands, ImportListSpliceableAndDeleteRoundTrip) {
    TempDir dir;
    const ScopedEnv data_home("XDG_DATA_HOME", dir.path().string());

    const CommandReply imported =
        call("comfy_import_workflow",
             {{"name", "Rig"}, {"apiJson", graph_text({})}, {"uiJson", nullptr}});
    ASSERT_TRUE(imported.ok) << imported.text;
    const auto info = nlohmann::json::parse(imported.text);
    EXPECT_EQ(info["name"], "Rig");
    EXPECT_EQ(info["builtin"], false);
    EXPECT_TRUE(info.contains("createdAt") && info["profile"].contains("nativeAudio"));

    const CommandReply listed = call("comfy_list_workflows", nlohmann::json::object());
    ASSERT_TRUE(listed.ok) << listed.text;
    EXPECT_EQ(nlohmann::json::parse(listed.text)[0]["id"], info["id"]);

    EXPECT_EQ(call("comfy_workflow_spliceable", {{"workflowId", "builtin:flux2-txt2img"}}).text,
              "true");
    EXPECT_EQ(call("comfy_workflow_spliceable", {{"workflowId", info["id"]}}).text, "false");

    const CommandReply deleted = call("comfy_delete_workflow", {{"id", info["id"]}});
    EXPECT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(deleted.text, "null");
    const CommandReply builtin = call("comfy_delete_workflow", {{"id", "builtin:sdxl-txt2img"}});
    EXPECT_FALSE(builtin.ok);
    EXPECT_EQ(builtin.text, "Built-in workflows can't be deleted");
    const CommandReply refused =
        call("comfy_import_workflow", {{"name", " "}, {"apiJson", "{}"}, {"uiJson", "{}"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Give the workflow a name.");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
