// The command comfy_interrupt: it reads the stored address afresh and stops
// whatever that instance renders; without an address it sends nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "comfy_workflows/commands.hpp"
#include "infra/paths.hpp"
#include "support/command_call.hpp"
#include "support/loopback_http_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

class InterruptCommand : public ::testing::Test {
protected:
    testing::CommandReply interrupt_with_base(const std::string& base_url) {
        const std::filesystem::path app_dir = paths::app_data_dir();
        std::filesystem::create_directories(app_dir);
        std::ofstream(app_dir / "comfy_settings.json")
            << R"({"enabled":false,"baseUrl":")" + base_url +
                   R"(","defaultWorkflowId":null,"defaultVideoWorkflowId":null,)"
                   R"("minFreeBeforeRenderMb":null})";
        return testing::call_command(testing::command_named(command_table(), "comfy_interrupt"),
                                     "{}");
    }
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"XDG_DATA_HOME", m_data.path().string()};
};

TEST_F(InterruptCommand, InterruptsTheStoredInstanceAndSaysWhenItRefuses) {
    std::atomic<int> interrupts = 0;
    LoopbackHttpServer fake([&](const LoopbackRequest& request) {
        if (request.method == "POST" && request.target == "/interrupt") ++interrupts;
        return LoopbackReply{.status = interrupts > 1 ? 500 : 200, .body = "{}"};
    });
    const auto done = interrupt_with_base(fake.url(""));
    EXPECT_TRUE(done.ok) << done.text;
    const auto refused = interrupt_with_base(fake.url(""));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "ComfyUI /interrupt answered 500 Internal Server Error");
    EXPECT_EQ(interrupts, 2);
}

TEST_F(InterruptCommand, NoStoredAddressSendsNothing) {
    const auto reply = interrupt_with_base("");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "No ComfyUI instance is configured.");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
