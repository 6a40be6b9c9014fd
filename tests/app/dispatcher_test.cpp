#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/prompt_picture.hpp"
#include "dispatch_harness.hpp"
#include "imagegen/services_fixture.hpp"
#include "support/loopback_http_server.hpp"

namespace tolvane::app {
namespace {

using testing::DispatchHarness;
using testing::PendingReply;
using testing::Reply;
using tolvane::testing::LoopbackHttpServer;
using tolvane::testing::LoopbackReply;
using tolvane::testing::LoopbackRequest;

TEST(Dispatcher, ExactNamesOnly) {
    DispatchHarness harness;
    const char* unknown[] = {"",
                             "get_tre",
                             "Get_tree",
                             "get-tree",
                             "get_tree ",
                             "get_treee",
                             "list_asset_reference_images_for_versionss"};
    for (const char* name : unknown) {
        bool handled = true;
        Reply reply = harness.call(name, "{}", &handled);
        EXPECT_FALSE(handled) << name;
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text, std::string("command ") + name + " not found");
    }
    bool handled = false;
    harness.call("get_tree", "{}", &handled);
    EXPECT_TRUE(handled);
}

TEST(Dispatcher, FormatMarkdownAnswersTheRenderedHtml) {
    DispatchHarness harness;
    bool handled = false;
    Reply reply = harness.call("format_markdown", R"({"content":"# x"})", &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, R"("<h1>x</h1>\n")");
    EXPECT_EQ(harness.call("format_markdown", "{}").text,
              "invalid argument `content` of command `format_markdown`: missing required key");
}

// A long document's rendering takes longer than a frame, so it runs off the
// window's thread: with every async worker held, the window's own command is
// still answered and the rendering answers, unchanged, once a worker is free.
TEST(Dispatcher, FormatMarkdownLeavesTheWindowsThreadFree) {
    DispatchHarness harness;
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    for (int worker = 0; worker < 2; ++worker) harness.runtime().spawn([opened] { opened.wait(); });

    const PendingReply formatted = harness.start("format_markdown", R"({"content":"# x"})");
    const Reply speech = harness.call("get_tts_content", R"({"content":"Go @potion."})");
    EXPECT_EQ(speech.text, R"("Go potion.")");
    EXPECT_FALSE(formatted.answered());

    gate.set_value();
    const Reply html = formatted.wait();
    EXPECT_TRUE(html.ok) << html.text;
    EXPECT_EQ(html.text, R"("<h1>x</h1>\n")");
}

TEST(Dispatcher, ThrowingBodyStillAnswersOnce) {
    // A required record argument given as a string is the codec's refusal; a
    // body that throws is answered by the wrapper's guard (see wrappers test).
    DispatchHarness harness;
    Reply reply = harness.call("save_project_settings", R"({"input":"x"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.count, 1);
}

// A command waiting for a peer holds no worker of the async pool: with twice
// as many of them waiting as the pool has threads (the harness has two), all
// of them reach the peer and a trivial command still answers. A held pool
// would keep it behind the stalled peer for minutes; the two seconds allowed
// leave room for a loaded machine under the sanitizers.
TEST(Dispatcher, CommandsWaitingForAPeerLeaveThePoolFree) {
    using namespace std::chrono_literals;
    DispatchHarness harness;
    std::optional<LoopbackHttpServer> stalled(std::in_place, [](const LoopbackRequest&) {
        return LoopbackReply{.body = R"({"data":[{"id":"m"}]})", .stall = 5min};
    });
    const std::string arguments = nlohmann::json{{"baseUrl", stalled->url("/v1")}}.dump();
    std::vector<PendingReply> waiting;
    for (int i = 0; i < 4; ++i) waiting.push_back(harness.start("test_model_provider", arguments));
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (stalled->requests().size() < waiting.size() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(stalled->requests().size(), waiting.size());

    const auto sent = std::chrono::steady_clock::now();
    std::optional<Reply> trivial = harness.start("system_total_ram_gb", "{}").wait_for(2s);
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(trivial.has_value()) << "no answer within 2 s";
    EXPECT_TRUE(trivial->ok) << trivial->text;
    EXPECT_LT(took, 2s) << std::chrono::duration<double, std::milli>(took).count() << " ms";

    stalled.reset();
    for (const PendingReply& pending : waiting) EXPECT_EQ(pending.wait().count, 1);
}

// The endpoint test as the interface calls it: the models a provider lists,
// or why it could not be asked.
TEST(Dispatcher, TestModelProviderAnswersTheModelsOrWhyNot) {
    DispatchHarness harness;
    LoopbackHttpServer answering([](const LoopbackRequest&) {
        return LoopbackReply{.body = R"({"data":[{"id":"m-2"},{"id":"m-1"}]})"};
    });
    const Reply listed = harness.call("test_model_provider",
                                      nlohmann::json{{"baseUrl", answering.url("/v1")}}.dump());
    ASSERT_TRUE(listed.ok) << listed.text;
    EXPECT_EQ(listed.text, R"(["m-2","m-1"])");
    ASSERT_EQ(answering.requests().size(), 1U);
    EXPECT_EQ(answering.requests()[0].target, "/v1/models");

    const std::string nobody =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port()) + "/v1";
    const Reply unreached =
        harness.call("test_model_provider", nlohmann::json{{"baseUrl", nobody}}.dump());
    EXPECT_FALSE(unreached.ok);
    EXPECT_EQ(unreached.count, 1);
    EXPECT_EQ(unreached.text.rfind("Cannot reach the model endpoint: ", 0), 0U) << unreached.text;
}

// The cloud endpoint's test command, as the interface calls it, against the
// cloud stand-in: the picture's bytes as a JSON array of numbers, or the
// exchange's own sentence.
class CloudImagegenTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cloud.start();
        m_harness.state().manage(
            std::make_shared<imagegen::GenerationServices>(m_cloud.services()));
    }
    void TearDown() override { m_cloud.stop(); }

    Reply call() {
        // Two reference PNGs' first bytes, as the interface hands them over.
        return m_harness.call("cloud_imagegen_test",
                              R"({"prompt":"a lighthouse at dawn","size":"64x48",)"
                              R"("references":[[137,80,78,71],[137,80]]})");
    }

    imagegen::CloudServices m_cloud;
    DispatchHarness m_harness;
};

TEST_F(CloudImagegenTest, AnswersThePicturesBytes) {
    const Reply reply = call();
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.count, 1);
    const std::string png = standins::cloud::prompt_png("a lighthouse at dawn", 64, 48);
    std::vector<int> bytes;
    for (const char byte : png) bytes.push_back(static_cast<unsigned char>(byte));
    EXPECT_EQ(reply.text, nlohmann::json(bytes).dump());
    std::size_t sent = 0;
    for (const auto& entry : m_cloud.cloud().request_log().entries())
        sent += entry.path == "/v1/images/generate" ? 1 : 0;
    EXPECT_EQ(sent, 1U);
}

TEST_F(CloudImagegenTest, AnswersTheServicesRefusal) {
    m_cloud.cloud().faults().set("POST", "/v1/images/generate",
                                 {.status = 503, .body = R"({"error":{"message":"busy"}})"});
    const Reply reply = call();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.text,
              R"(Cloud image generation failed (HTTP 503): {"error":{"message":"busy"}})");
}

TEST_F(CloudImagegenTest, AnswersACloudThatGaveNoAnswerAsUnavailable) {
    m_cloud.cloud().faults().set("POST", "/v1/images/generate",
                                 {.break_answer = standins::BreakAnswer::DropConnection});
    const Reply reply = call();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.count, 1);
    EXPECT_TRUE(reply.text.starts_with("Network error: ")) << reply.text;
    EXPECT_EQ(reply.kind, ErrorKind::Unavailable);
}

}  // namespace
}  // namespace tolvane::app
