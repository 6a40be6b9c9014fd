// The figure-count commands through their wrappers: the switch is stored
// whether or not the files are there, every answer is the fresh status, and
// a save failure is answered with the store's text.

#include "imagegen_figcount/commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "imagegen_figcount/model_files.hpp"
#include "imagegen_figcount/status.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::figcount {
namespace {

using tolvane::testing::call_command;
using tolvane::testing::command_named;

class FigcountCommands : public ::testing::Test {
protected:
    // Puts the runtime into the state that call() hands to each command.
    FigcountCommands() { m_state.manage(m_runtime); }
    // Looks the command up by name in the real command table, so a renamed command fails here as
    // well as a changed answer.
    tolvane::testing::CommandReply call(std::string_view name, std::string arguments) {
        return call_command(command_named(command_table(), name), std::move(arguments), m_state);
    }
    // A build given no detector pins says why its check is unavailable.
    std::string status_json(bool enabled) const {
        // Produces a JSON value, either a bare null or a quoted string, which is why the quotes
        // are added here and not in the template below.
        const std::string reason = tolvane::figcount::pinned(tolvane::figcount::MODELS)
                                       ? "null"
                                       : "\"" + std::string(UNAVAILABLE_TEXT) + "\"";
        // The answer is compared as exact text, so field order and spelling count too. It fits
        // just the state without model files: not installed and 0 bytes.
        return R"({"installed":false,"enabled":)" + std::string(enabled ? "true" : "false") +
               R"(,"path":")" + models_dir(paths::app_data_dir()).string() +
               R"(","bytesTotal":0,"unavailableReason":)" + reason + "}";
    }

    tolvane::testing::TempDir m_data;
    // Members are initialised in declaration order: m_data has to come first because its path is
    // the value stored in XDG_DATA_HOME.
    tolvane::testing::ScopedEnv m_env{"XDG_DATA_HOME", m_data.path().string()};
    std::shared_ptr<Runtime> m_runtime =
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1});
    ManagedState m_state;
};

TEST_F(FigcountCommands, TheSwitchIsStoredBeforeAnyDownload) {
    const auto fresh = call("figcount_status", "{}");
    ASSERT_TRUE(fresh.ok) << fresh.text;
    EXPECT_EQ(fresh.text, status_json(false));

    const auto on = call("figcount_set_enabled", R"({"enabled":true})");
    ASSERT_TRUE(on.ok) << on.text;
    EXPECT_EQ(on.text, status_json(true));
    // Asking again shows that the switch was stored and not merely echoed by the call that set it.
    EXPECT_EQ(call("figcount_status", "{}").text, status_json(true));

    const auto off = call("figcount_set_enabled", R"({"enabled":false})");
    EXPECT_EQ(off.text, status_json(false));
    EXPECT_EQ(off.count, 1);
}

TEST_F(FigcountCommands, ASaveFailureIsAnsweredWithTheStoresText) {
    // A plain file now stands at the app data path, so the directory cannot be created there and
    // the save has to fail.
    tolvane::testing::write_file(paths::app_data_dir(), "a file where the folder belongs");
    const auto refused = call("figcount_set_enabled", R"({"enabled":true})");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.text.starts_with("Failed to create app data directory: ")) << refused.text;
}

}  // namespace
}  // namespace tolvane::imagegen::figcount
