// "Test connection": a refused address sends nothing, a failed probe rides
// the record, a reachable server fills it.

#include "comfy_client/connection_test.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

constexpr ServerTimeouts SHORT{.request = 300ms, .quick = 200ms, .transfer = 300ms};

TEST(TestConnection, ARefusedAddressIsAFailedRecord) {
    EXPECT_EQ(json::to_text(test_connection("  ", SHORT)),
              R"({"ok":false,"version":null,"deviceName":null,"vramTotalMb":null,)"
              R"("vramFreeMb":null,"torchVramTotalMb":null,"torchVramFreeMb":null,"devices":[],)"
              R"("error":"ComfyUI URL is required.","errorKind":null,"errorRecord":null})");
    EXPECT_EQ(test_connection("http://me:pw@box", SHORT).error,
              "Credentials in the server address are not supported");
}

TEST(TestConnection, NothingListeningIsAFailedRecord) {
    const auto port = std::to_string(LoopbackHttpServer::unused_port());
    const ComfyConnectionInfo info = test_connection("127.0.0.1:" + port + "/", SHORT);
    EXPECT_FALSE(info.ok);
    EXPECT_TRUE(info.error->starts_with("Could not reach http://127.0.0.1:" + port + ": "))
        << *info.error;
    // Its kind and record reach the page, which words the dead address from them.
    EXPECT_EQ(info.error_kind, ErrorKind::Unavailable);
    EXPECT_EQ(info.error_record,
              nlohmann::json({{"what", "comfyui"}, {"address", "http://127.0.0.1:" + port}}));
    EXPECT_TRUE(json::to_text(info).ends_with(
        R"("errorKind":"unavailable","errorRecord":{"address":"http://127.0.0.1:)" + port +
        R"(","what":"comfyui"}})"))
        << json::to_text(info);
    EXPECT_TRUE(info.devices.empty());
}

// An answer that is not an instance's is a sentence of the probe's own, without a kind.
TEST(TestConnection, AnAnswerThatIsNotComfyUisHasNoKind) {
    LoopbackHttpServer fake(
        [](const LoopbackRequest&) { return LoopbackReply{.status = 404, .body = "no"}; });
    const ComfyConnectionInfo info = test_connection(fake.url(""), SHORT);
    EXPECT_FALSE(info.ok);
    EXPECT_EQ(info.error_kind, std::nullopt);
    EXPECT_EQ(info.error_record, std::nullopt);
}

TEST(TestConnection, ProbesTheNormalisedAddress) {
    LoopbackHttpServer fake([](const LoopbackRequest&) {
        return LoopbackReply{.body = R"({"system":{"comfyui_version":"0.3.40"},"devices":[]})"};
    });
    const ComfyConnectionInfo info = test_connection(" " + fake.url("") + "/// ", SHORT);
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.version, "0.3.40");
    EXPECT_EQ(info.error, std::nullopt);
    EXPECT_EQ(fake.requests().at(0).target, "/system_stats");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
