// The memory commands as the interface calls them: the texts of a refused
// unload, a remote service without registration, and an id that is no
// service.

#include <gtest/gtest.h>

#include "infra/managed_state.hpp"
#include "memory/commands.hpp"
#include "memory_fixture.hpp"
#include "support/command_call.hpp"

namespace tolvane::memory {
namespace {

using testing::MemoryFixture;
using tolvane::testing::call_command;
using tolvane::testing::command_named;
namespace gc = gpu_coordination;

// Drives the memory commands by name with JSON argument text and checks the ok flag and the text
// of the reply. The constructor hands the fixture's manager to the ManagedState that the wrapper
// receives, so what a test does to the manager directly is what the command then meets. The unload
// tests that need a registered callback or a busy host therefore set it up first and call second.
class MemoryCommands : public ::testing::Test {
protected:
    MemoryCommands() { state.manage(fixture.manager); }
    tolvane::testing::CommandReply call(std::string_view name, std::string arguments = "{}") {
        return call_command(command_named(command_table(), name), std::move(arguments), state);
    }
    MemoryFixture fixture;
    ManagedState state;
};

TEST_F(MemoryCommands, AnUnloadOnAHostWithARenderInFlightNamesTheRender) {
    // The callback fails the test if it runs, so the refusal has to come before the unload itself.
    fixture.manager->register_remote_unload(
        ServiceId::RemoteComfy, "gpu:8188",
        std::make_shared<const std::function<void()>>([] { FAIL() << "must not unload"; }));
    // Chat is marked first and render second, and both guards stay alive across the call; the
    // refusal still names the render.
    auto chat = fixture.manager->mark_busy("gpu:8188", gc::BusyKind::ChatStream);
    auto render = fixture.manager->mark_busy("gpu:8188", gc::BusyKind::Render);
    const auto reply = call("memory_unload_service", R"({"id":"remote_comfy"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "remote_comfy is on a GPU that is running a render right now");
}

TEST_F(MemoryCommands, AnUnloadThatDidNotActFailsWithItsReason) {
    auto coordination = fixture.manager->coordination();
    fixture.manager->register_remote_unload(
        ServiceId::RemoteChat, "gpu:11434",
        std::make_shared<const std::function<void()>>([coordination] {
            // The callback returns nothing, so the recorded outcome is how the command learns that
            // the backend timed out.
            coordination->record_eviction_outcome(gc::RemoteService::Chat,
                                                  gc::eviction::TimedOut{});
        }));
    const auto reply = call("memory_unload_service", R"({"id":"remote_chat"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text,
              "failed to unload remote_chat: the backend didn't answer inside the unload budget");
}

TEST_F(MemoryCommands, AnUnregisteredRemoteServiceCountsAsUnloaded) {
    const auto reply = call("memory_unload_service", R"({"id":"remote_chat"})");
    EXPECT_TRUE(reply.ok) << reply.text;
    // A successful unload has no value to return, which arrives as the JSON text null.
    EXPECT_EQ(reply.text, "null");
    EXPECT_EQ(fixture.service_changes().back(),
              R"({"service":"remote_chat","lifecycle":{"state":"unloaded"},"active_heavy":null})");
}

TEST_F(MemoryCommands, ALocalServiceIsAlwaysUnloaded) {
    for (const char* id : {"llm", "tts_zarozav"}) {
        const auto reply = call("memory_unload_service", std::string(R"({"id":")") + id + "\"}");
        EXPECT_TRUE(reply.ok) << id << ": " << reply.text;
    }
    EXPECT_TRUE(std::holds_alternative<status::Unloaded>(
        fixture.manager->snapshot().services[0].lifecycle));
}

TEST_F(MemoryCommands, AnIdThatIsNoServiceIsRejectedBeforeTheBody) {
    const auto reply = call("memory_unload_service", R"({"id":"gpu"})");
    EXPECT_FALSE(reply.ok);
    // The message lists the accepted ids in order, so adding, renaming or moving one changes this
    // text.
    EXPECT_EQ(reply.text,
              "invalid argument `id` of command `memory_unload_service`: unknown variant, expected "
              "one of `llm`, `embedding`, `tts_zarozav`, `tts_codec`, `tts_codec_mlx`, "
              "`image_gen_flux`, `remote_chat`, `remote_comfy`");
}

TEST_F(MemoryCommands, TheTierAndTheSnapshotAreRead) {
    EXPECT_EQ(call("memory_ram_tier").text, R"("performance")");
    const auto snapshot = call("memory_snapshot");
    EXPECT_TRUE(snapshot.ok);
    // rfind with position 0 can match at the start alone, which makes this a prefix check.
    EXPECT_EQ(snapshot.text.rfind(R"({"ram_tier":"performance",)", 0), 0u) << snapshot.text;
}

}  // namespace
}  // namespace tolvane::memory
