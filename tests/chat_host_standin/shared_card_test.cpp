// Chat models on the image server's card: what the image server's stats
// report as chat models come and go, with the two stand-ins on separate ports
// and on one.

#include "chat_host/host_pool.hpp"
#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using namespace std::chrono_literals;
using standins::GIB;
using standins::GpuCard;
using standins::GpuCardOptions;
using standins::chat_host::ChatHost;
using standins::chat_host::ChatHostMode;
using standins::chat_host::HostPool;
using standins::chat_host::MIB;
using standins::comfyui::ComfyStandin;

// The default card: 24 GiB, the image server's 10 GiB and 2 GiB of others.
constexpr std::uint64_t FREE_WITHOUT_CHAT = 12 * GIB;

std::uint64_t vram_free(const std::string& comfy_base_url) {
    return get_json(comfy_base_url + "/system_stats")["devices"][0]["vram_free"]
        .get<std::uint64_t>();
}

class CardSharedInOneProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_card = std::make_shared<GpuCard>(GpuCardOptions{.clock = &m_clock});
        auto comfy = ComfyStandin::start({.shared_card = m_card, .clock = &m_clock});
        ASSERT_TRUE(comfy.has_value()) << comfy.error().display();
        m_comfy = std::move(*comfy);
    }

    std::unique_ptr<ChatHost> chat_host(ChatHostMode mode) {
        auto host = ChatHost::start({.mode = mode, .card = m_card, .clock = &m_clock});
        EXPECT_TRUE(host.has_value()) << host.error().display();
        return host ? std::move(*host) : nullptr;
    }

    ManualClock m_clock;
    std::shared_ptr<GpuCard> m_card;
    std::unique_ptr<ComfyStandin> m_comfy;
};

TEST_F(CardSharedInOneProcess, LoadingAndUnloadingAChatModelMovesTheImageServersFreeFigure) {
    auto host = chat_host(ChatHostMode::Stock);
    ASSERT_TRUE(host);
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT);
    ASSERT_TRUE(host->models().load("writer:8b"));
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT - 4608 * MIB);
    ASSERT_EQ(
        post_json(host->base_url() + "/api/chat", standins::chat_host::unload_body("writer:8b"))
            .status,
        200);
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT);
}

TEST_F(CardSharedInOneProcess, AnAsleepModelStillHoldsItsAsleepShare) {
    auto host = chat_host(ChatHostMode::Swapping);
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->models().load("sketch:3b"));
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT - 6 * GIB);
    ASSERT_TRUE(host->models().put_to_sleep("sketch:3b"));
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT - 1 * GIB);
}

TEST_F(CardSharedInOneProcess, TwoChatHostsHoldSeparateSharesAndAStoppedOneGivesItsBack) {
    auto first = chat_host(ChatHostMode::Stock);
    auto second = chat_host(ChatHostMode::Stock);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->models().load("sketch:3b"));
    ASSERT_TRUE(second->models().load("sketch:3b"));
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT - 4 * GIB);
    first.reset();
    EXPECT_EQ(vram_free(m_comfy->base_url()), FREE_WITHOUT_CHAT - 2 * GIB);
}

TEST_F(CardSharedInOneProcess, CardIsFullRatherThanNegativeWhenTheChatModelsOverfillIt) {
    auto host = chat_host(ChatHostMode::Swapping);
    ASSERT_TRUE(host);
    host->models().place({.name = "huge", .vram_bytes = 20 * GIB, .state = "awake"});
    EXPECT_EQ(vram_free(m_comfy->base_url()), 0u);
}

class OnePort : public ::testing::Test {
protected:
    void start(standins::chat_host::ChatHostOptions chat) {
        chat.clock = &m_clock;
        auto pool = HostPool::start(
            {.comfy = {.path_prefix = "/comfy", .card = {.clock = &m_clock}, .clock = &m_clock},
             .chat = std::move(chat)});
        ASSERT_TRUE(pool.has_value()) << pool.error().display();
        m_pool = std::move(*pool);
    }

    ManualClock m_clock;
    std::unique_ptr<HostPool> m_pool;
};

TEST_F(OnePort, ServesBothRouteSetsOnOnePortAndOneCard) {
    start({.mode = ChatHostMode::Swapping});
    ChatHost& chat = m_pool->chat();
    EXPECT_EQ(chat.server().port(), m_pool->comfy().server().port());
    EXPECT_EQ(chat.base_url(), m_pool->comfy().server().url(""));
    EXPECT_EQ(get(chat.base_url() + "/api/version").status, 200);
    EXPECT_EQ(get(chat.openai_base_url() + "/models").status, 200);

    ASSERT_TRUE(chat.models().load("sketch:3b"));
    EXPECT_EQ(vram_free(m_pool->comfy().base_url()), FREE_WITHOUT_CHAT - 6 * GIB);
    EXPECT_EQ(&chat.card(), &m_pool->comfy().card());
}

TEST_F(OnePort, SilentChatSideLeavesTheImageServerAnswering) {
    start({.mode = ChatHostMode::Silent});
    auto silent =
        http::HttpClient().send({.url = m_pool->chat().base_url() + "/api/ps", .timeout = 300ms});
    ASSERT_FALSE(silent.has_value());
    EXPECT_EQ(silent.error().kind, http::HttpErrorKind::Timeout);
    EXPECT_EQ(get(m_pool->comfy().base_url() + "/system_stats").status, 200);
}

TEST_F(OnePort, ChatRoutesUnderAPrefixLeaveTheImageServersPathsAlone) {
    start({.path_prefix = "/ollama", .mode = ChatHostMode::Opaque});
    EXPECT_EQ(get(m_pool->chat().base_url() + "/v1/models").status, 200);
    EXPECT_EQ(get(m_pool->chat().base_url() + "/api/ps").status, 404);
    EXPECT_EQ(get(m_pool->comfy().base_url() + "/queue").status, 200);
    EXPECT_EQ(m_pool->chat().server().request_log().entries().size(), 3u);
}

}  // namespace
}  // namespace tolvane::testing
