// The five zarozav commands through their wrappers, with the states the
// set-up hook registers: the keys they read, the JSON they answer and the
// texts they refuse with.

#include "local_tts/commands.hpp"

#include <gtest/gtest.h>

#include "auth/auth_state.hpp"
#include "command/command.hpp"
#include "infra/managed_state.hpp"
#include "local_tts/model_files.hpp"
#include "model_download/model_store.hpp"
#include "support/command_call.hpp"
#include "zarozav_fixture.hpp"

namespace tolvane::local_tts {
namespace {

using tolvane::testing::call_command;
using tolvane::testing::command_named;

class ZarozavCommands : public ::testing::Test {
protected:
    ZarozavCommands() {
        m_files.put_in(m_store);
        m_managed.manage(std::shared_ptr<TtsState>(&m_world.m_state, [](TtsState*) {}));
        m_managed.manage(std::shared_ptr<ZarozavHost>(&m_world.m_host, [](ZarozavHost*) {}));
        m_managed.manage(m_store.state());
    }
    tolvane::testing::CommandReply call(std::string_view name, std::string arguments = "{}") {
        return call_command(command_named(command_table(), name), std::move(arguments), m_managed);
    }

    model_download::testing::ModelStore m_store;
    testing::ZarozavFiles m_files;
    testing::ZarozavWorld m_world{m_store.app_dir()};
    ManagedState m_managed;
};

TEST_F(ZarozavCommands, DownloadListDeleteRoundTrip) {
    EXPECT_EQ(call("zarozav_status").text, R"({"status":"idle"})");
    EXPECT_EQ(call("zarozav_list_voices").text, "[]");

    const auto downloaded = call("zarozav_download");
    ASSERT_TRUE(downloaded.ok) << downloaded.text;
    EXPECT_EQ(downloaded.text, "null");
    EXPECT_EQ(call("zarozav_status").text, R"({"status":"ready"})");
    const auto voices = call("zarozav_list_voices");
    EXPECT_TRUE(voices.text.starts_with(R"(["af_alloy","af_aoede",)")) << voices.text;
    EXPECT_TRUE(voices.text.ends_with(R"("bm_george","bm_lewis"])")) << voices.text;

    const auto deleted = call("zarozav_delete");
    ASSERT_TRUE(deleted.ok) << deleted.text;
    EXPECT_EQ(deleted.text, "null");
    EXPECT_EQ(call("zarozav_status").text, R"({"status":"idle"})");
    EXPECT_EQ(call("zarozav_list_voices").text, "[]");
}

TEST_F(ZarozavCommands, TheDemoIsNamedByVoiceName) {
    m_store.put("zarozav", "demos/am_puck_demo.wav", "RIFF");
    const auto fetched = call("zarozav_download_demo", R"({"voiceName":"am_puck"})");
    ASSERT_TRUE(fetched.ok) << fetched.text;
    EXPECT_EQ(fetched.text,
              "\"" + demo_file(zarozav_model_dir(m_store.app_dir()), "am_puck").string() + "\"");
    const auto refused = call("zarozav_download_demo", R"({"voiceName":"../am_puck"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Unknown voice: demos exist only for the built-in zarozav voices");
}

}  // namespace
}  // namespace tolvane::local_tts
