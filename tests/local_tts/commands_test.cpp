// The five zarozav commands through their wrappers, with the states the
// set-up hook registers: the keys they read, the JSON they answer, the
// texts they refuse with and, on a full disk, the cause beside them.

#include "local_tts/commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "auth/auth_state.hpp"
#include "command/command.hpp"
#include "infra/managed_state.hpp"
#include "local_tts/model_files.hpp"
#include "model_download/model_store.hpp"
#include "support/command_call.hpp"
#include "support/small_disk.hpp"
#include "zarozav_fixture.hpp"

namespace tolvane::local_tts {
namespace {

using model_download::testing::ModelStore;
using tolvane::testing::call_command;
using tolvane::testing::command_named;
using tolvane::testing::SmallDisk;

// The states the set-up hook registers, over `world` and the account of `store`.
void manage_states(ManagedState& managed, testing::ZarozavWorld& world, ModelStore& store) {
    // The empty deleters let the shared pointers refer to members of `world` without owning them,
    // so `world` must outlive every use of `managed`. A default deleter would try to free objects
    // that were not allocated on their own.
    managed.manage(std::shared_ptr<TtsState>(&world.m_state, [](TtsState*) {}));
    managed.manage(std::shared_ptr<ZarozavHost>(&world.m_host, [](ZarozavHost*) {}));
    managed.manage(store.state());
}

// Holds a stocked store, the speech state and host, and the registry the commands look their
// states up in, so that a test can call commands by name as a front end would.
class ZarozavCommands : public ::testing::Test {
protected:
    ZarozavCommands() {
        // The store needs the model's files before a test asks for the download.
        m_files.put_in(m_store);
        manage_states(m_managed, m_world, m_store);
    }
    // Looks the command up in the real table, so a renamed or unregistered command fails here too.
    // The default is an empty JSON object, for commands that take no arguments.
    tolvane::testing::CommandReply call(std::string_view name, std::string arguments = "{}") {
        return call_command(command_named(command_table(), name), std::move(arguments), m_managed);
    }

    // Members are built in this order: m_world takes its folder from m_store, which must therefore
    // come first. m_managed comes last and is destroyed first, while the objects it points to
    // still exist.
    ModelStore m_store;
    testing::ZarozavFiles m_files;
    testing::ZarozavWorld m_world{m_store.app_dir()};
    ManagedState m_managed;
};

// The status and the voice list are read before the download, after it and after the deletion, so
// both must follow the change within one run. A command with no value to return answers the JSON
// text null.
TEST_F(ZarozavCommands, DownloadListDeleteRoundTrip) {
    EXPECT_EQ(call("zarozav_status").text, R"({"status":"idle"})");
    EXPECT_EQ(call("zarozav_list_voices").text, "[]");

    const auto downloaded = call("zarozav_download");
    ASSERT_TRUE(downloaded.ok) << downloaded.text;
    EXPECT_EQ(downloaded.text, "null");
    EXPECT_EQ(call("zarozav_status").text, R"({"status":"ready"})");
    const auto voices = call("zarozav_list_voices");
    // Only the two ends of the list are compared, which pins the order of the voices without
    // repeating every name.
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
    // The reply is a JSON string, hence the quotes round the path. Adding them by hand works as
    // long as the path has no character that JSON must escape.
    EXPECT_EQ(fetched.text,
              "\"" + demo_file(zarozav_model_dir(m_store.app_dir()), "am_puck").string() + "\"");
    // A name that would climb out of the demos folder gets the refusal for an unknown voice, with
    // no text of its own.
    const auto refused = call("zarozav_download_demo", R"({"voiceName":"../am_puck"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "Unknown voice: demos exist only for the built-in zarozav voices");
}

// A disk full of bytes stops the model's transfer, one with no entry left
// stops the demos' folder; either answer keeps its text and no kind, and
// carries the record of a full disk.
enum class UsedUp { Bytes, Entries };

// Pairs the resource to exhaust with the command that runs into it and the exact text it must
// answer.
struct DiskCase {
    const char* name;
    UsedUp used_up;
    const char* command;
    const char* arguments;
    const char* text;
};

// The store and the world are optional because they can be built only once the small disk is known
// to be mounted.
class ZarozavCommandsOnAFullDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override {
        // This check has to come first, as the next lines use m_disk. A skip in SetUp also keeps
        // the test body from running.
        if (!m_disk) GTEST_SKIP() << "this process may not mount a file system";
        m_store.emplace(m_disk->path() / "app");
        m_files.put_in(*m_store);
        m_store->put("zarozav", "demos/af_heart_demo.wav", "RIFF");
        m_world.emplace(m_store->app_dir());
        manage_states(m_managed, *m_world, *m_store);
        // Filling the disk comes last, because the set-up above still needs room for its own files
        // and folders.
        if (GetParam().used_up == UsedUp::Bytes) {
            m_disk->fill();
        } else {
            m_disk->fill_inodes();
        }
    }

    // Declared first so that it is destroyed last, after the store whose folder lies on it. A
    // failed mount leaves it null.
    std::unique_ptr<SmallDisk> m_disk = SmallDisk::mount(1 << 20, 64);
    std::optional<ModelStore> m_store;
    testing::ZarozavFiles m_files;
    std::optional<testing::ZarozavWorld> m_world;
    ManagedState m_managed;
};

TEST_P(ZarozavCommandsOnAFullDisk, AnswerTheirTextAndTheCauseOfAFullDisk) {
    // The command is called directly, since this fixture has no helper like the one above.
    const auto reply = call_command(command_named(command_table(), GetParam().command),
                                    GetParam().arguments, m_managed);
    ASSERT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, GetParam().text);
    EXPECT_EQ(reply.kind, std::nullopt);
    EXPECT_EQ(reply.record, Rejection::FULL_DISK_RECORD);
}

// The transfer passes the system's message on as it is, while the folder step puts its own words
// before it. The record beside the text is the same for both.
INSTANTIATE_TEST_SUITE_P(
    Table, ZarozavCommandsOnAFullDisk,
    ::testing::Values(DiskCase{"ModelTransfer", UsedUp::Bytes, "zarozav_download", "{}",
                               "No space left on device (os error 28)"},
                      DiskCase{
                          "DemosFolder", UsedUp::Entries, "zarozav_download_demo",
                          R"({"voiceName":"af_heart"})",
                          "failed to create demos dir: No space left on device (os error 28)"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tolvane::local_tts
