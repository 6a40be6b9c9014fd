// One poll of a covered host against the stand-ins: ComfyUI and the chat
// host on one port and one card, or on two ports, and the faults a remote
// host has (5xx, a silent host, a missing /api/ps, a host without VRAM data,
// a model-swapping host's lifecycle words).

#include "gpu_coordination/pool_poll.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chat_host/host_pool.hpp"
#include "chat_host_peer.hpp"
#include "gpu_coordination/probe.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::gpu_coordination {
namespace {

using imagegen::comfy::ServerTimeouts;
using standins::BreakAnswer;
using standins::Fault;
using standins::GIB;
using standins::chat_host::ChatHostMode;
using standins::chat_host::HostPool;

// Quick reads get a second: under a loaded machine a card reading beside a
// silent chat host once took longer than 400 ms.
constexpr ServerTimeouts SHORT_COMFY{.request = 2s, .quick = 1s, .transfer = 2s};

struct PsCase {
    std::string name;
    std::vector<LoadedModel> models;
    std::string status;  // the JSON of the status
    std::optional<std::uint64_t> measured_mb;
    bool degraded;
};

std::ostream& operator<<(std::ostream& out, const PsCase& c) {
    return out << c.name;
}

class ClassifyPs : public ::testing::TestWithParam<PsCase> {};

TEST_P(ClassifyPs, ReadsStatusMeasuredFigureAndDegradedMode) {
    const PsCase& c = GetParam();
    const PsReading reading = classify_ps(c.models);
    EXPECT_EQ(json::to_text(reading.status), c.status);
    EXPECT_EQ(reading.measured_mb, c.measured_mb);
    EXPECT_EQ(reading.degraded, c.degraded);
}

INSTANTIATE_TEST_SUITE_P(
    , ClassifyPs,
    ::testing::Values(PsCase{"empty_is_idle", {}, R"({"state":"idle"})", std::nullopt, false},
                      PsCase{"all_zero_is_degraded",
                             {{.name = "a", .size_vram_mb = 0}, {.name = "b", .size_vram_mb = 0}},
                             R"({"state":"loaded"})",
                             std::nullopt,
                             true},
                      PsCase{"none_reporting_is_degraded",
                             {{.name = "a"}},
                             R"({"state":"loaded"})",
                             std::nullopt,
                             true},
                      PsCase{"sum_over_the_reporting_ones",
                             {{.name = "a", .size_vram_mb = 3000},
                              {.name = "b"},
                              {.name = "c", .size_vram_mb = 0}},
                             R"({"state":"loaded"})",
                             3000,
                             false}),
    [](const auto& param) { return param.param.name; });

class PoolPoll : public ::testing::Test {
protected:
    void TearDown() override {
        if (m_pool) {
            EXPECT_TRUE(m_pool->chat().misuses().entries().empty());
        }
    }

    void start_one_port(ChatHostMode mode = ChatHostMode::Stock) {
        auto pool = HostPool::start(
            {.comfy = {.path_prefix = "/comfy", .card = {.clock = &m_clock}, .clock = &m_clock},
             .chat = {.mode = mode, .clock = &m_clock}});
        ASSERT_TRUE(pool.has_value()) << pool.error().display();
        m_pool = std::move(*pool);
        m_target = {.key = "pool",
                    .label = "pool",
                    .comfy_base_url = m_pool->comfy().base_url(),
                    .chat = ChatTarget{.provider_id = "p1",
                                       .label = "Box",
                                       .base_url = m_pool->chat().openai_base_url(),
                                       .management_root = m_pool->chat().base_url()}};
    }

    RemotePoolInfo poll() {
        if (m_target.chat) {
            m_state.capabilities().store(
                m_target.chat->provider_id,
                probe_backend(m_clients.chat, m_target.chat->management_root,
                              m_target.chat->base_url, {}, m_clock));
        }
        if (m_target.comfy_base_url) m_clients.comfy.emplace(*m_target.comfy_base_url, SHORT_COMFY);
        return poll_pool_once(m_clients, m_target, m_state, m_clock.monotonic_now());
    }

    standins::FaultScript& faults() { return m_pool->comfy().server().faults(); }

    VirtualClock m_clock;
    GpuCoordinationState m_state;
    HostClients m_clients{.comfy = {}, .chat = BoundedClient(SHORT_LIMITS)};
    std::unique_ptr<HostPool> m_pool;
    PollTarget m_target;
};

TEST_F(PoolPoll, OnePortReadsTheCardThenTheChatModels) {
    start_one_port();
    ASSERT_TRUE(m_pool->chat().models().load("writer:8b"));
    const RemotePoolInfo pool = poll();
    EXPECT_TRUE(poll_succeeded(pool));
    ASSERT_EQ(pool.backends.size(), 2u);
    const RemoteBackendInfo& comfy = pool.backends[0];
    const RemoteBackendInfo& chat = pool.backends[1];
    const auto card = m_pool->comfy().card().read();
    EXPECT_EQ(pool.vram_total_mb, card.vram_total >> 20);
    EXPECT_EQ(pool.vram_free_mb, card.vram_free >> 20);
    EXPECT_EQ(json::to_text(comfy.status), R"({"state":"idle"})");
    EXPECT_EQ(comfy.kind, BackendKind::Comfy);
    EXPECT_EQ(comfy.label, "ComfyUI");
    EXPECT_EQ(comfy.tier, CapabilityTier::StatusOnly);
    EXPECT_EQ(comfy.measured_mb, (card.vram_total - card.vram_free) >> 20);
    EXPECT_EQ(comfy.torch_vram_total_mb, card.torch_vram_total >> 20);
    EXPECT_TRUE(comfy.version.has_value());

    EXPECT_EQ(chat.kind, BackendKind::OllamaDialect);
    EXPECT_EQ(chat.label, "Box");
    EXPECT_EQ(json::to_text(chat.status), R"({"state":"loaded"})");
    EXPECT_EQ(chat.tier, CapabilityTier::Full);
    EXPECT_TRUE(chat.version.has_value());
    ASSERT_EQ(chat.models.size(), 1u);
    EXPECT_EQ(chat.models[0].name, "writer:8b");
    EXPECT_EQ(chat.measured_mb, chat.models[0].size_vram_mb);
    EXPECT_GT(chat.measured_mb.value_or(0), 0u);
}

TEST_F(PoolPoll, ASwappingHostKeepsItsWordsAndWakeSizes) {
    start_one_port(ChatHostMode::Swapping);
    ASSERT_TRUE(m_pool->chat().models().load("writer:8b"));
    ASSERT_TRUE(m_pool->chat().models().put_to_sleep("writer:8b"));
    const RemoteBackendInfo chat = poll().backends.at(1);
    ASSERT_EQ(chat.models.size(), 1u);
    EXPECT_EQ(chat.models[0].state, "asleep");
    EXPECT_TRUE(chat.models[0].wake_vram_mb.has_value());
    EXPECT_EQ(chat.models[0].in_flight, 0u);
}

TEST_F(PoolPoll, AHostWithoutVramDataIsDegraded) {
    start_one_port();
    m_pool->chat().models().place({.name = "a", .vram_bytes = 0});
    m_pool->chat().models().place({.name = "b", .vram_bytes = 0, .state = "awake"});
    const RemoteBackendInfo chat = poll().backends.at(1);
    EXPECT_EQ(json::to_text(chat.status), R"({"state":"loaded"})");
    EXPECT_EQ(chat.measured_mb, std::nullopt);
    ASSERT_EQ(chat.models.size(), 2u);
    EXPECT_EQ(chat.models[0].size_vram_mb, std::nullopt);
    EXPECT_EQ(chat.models[1].size_vram_mb, std::nullopt);
}

TEST_F(PoolPoll, FreeAboveTotalMeasuresZero) {
    start_one_port();
    faults().set(
        "GET", "/comfy/system_stats",
        Fault{.status = 200,
              .body = R"({"devices":[{"vram_total":25165824000,"vram_free":27262976000}]})"});
    const RemotePoolInfo pool = poll();
    EXPECT_EQ(pool.backends.at(0).measured_mb, 0u);
    EXPECT_EQ(pool.vram_total_mb, 24000u);
}

struct FaultCase {
    std::string name;
    ChatHostMode mode;
    std::optional<Fault> comfy_fault;
    // "kind/tier/state" of each backend.
    std::string comfy;
    std::string chat;
    bool succeeded;
    bool card_figures;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.name;
}

class PoolPollFaults : public PoolPoll, public ::testing::WithParamInterface<FaultCase> {};

std::string summary(const RemoteBackendInfo& backend) {
    // An error's sentence is checked on its own; here only that it is one.
    const std::string state = std::holds_alternative<status::Error>(backend.status)
                                  ? std::string("error")
                                  : json::to_text(backend.status);
    return json::to_text(backend.kind) + "/" + json::to_text(backend.tier) + "/" + state;
}

TEST_P(PoolPollFaults, BecomeStatusesNeverErrors) {
    const FaultCase& c = GetParam();
    start_one_port(c.mode);
    if (c.comfy_fault) faults().set("GET", "/comfy/system_stats", *c.comfy_fault);
    const RemotePoolInfo pool = poll();
    ASSERT_EQ(pool.backends.size(), 2u);
    EXPECT_EQ(summary(pool.backends[0]), c.comfy);
    EXPECT_EQ(summary(pool.backends[1]), c.chat);
    EXPECT_EQ(poll_succeeded(pool), c.succeeded);
    EXPECT_EQ(pool.vram_free_mb.has_value(), c.card_figures);
    EXPECT_EQ(pool.vram_total_mb.has_value(), c.card_figures);
}

const std::string IDLE = R"("comfy"/"status_only"/{"state":"idle"})";

INSTANTIATE_TEST_SUITE_P(
    , PoolPollFaults,
    ::testing::Values(FaultCase{"comfy_5xx", ChatHostMode::Stock,
                                Fault{.status = 503, .body = "{}"}, R"("comfy"/"unknown"/error)",
                                R"("ollama_dialect"/"full"/{"state":"idle"})", true, false},
                      FaultCase{"comfy_silent", ChatHostMode::Stock,
                                Fault{.break_answer = BreakAnswer::NeverAnswer},
                                R"("comfy"/"unknown"/error)",
                                R"("ollama_dialect"/"full"/{"state":"idle"})", true, false},
                      FaultCase{"no_ps_route_is_opaque_and_counts_as_answered", ChatHostMode::NoPs,
                                Fault{.status = 500, .body = "{}"}, R"("comfy"/"unknown"/error)",
                                R"("opaque"/"none"/{"state":"unknown"})", true, false},
                      FaultCase{"silent_chat_host", ChatHostMode::Silent, std::nullopt, IDLE,
                                R"("ollama_dialect"/"unknown"/error)", true, true},
                      FaultCase{"both_down", ChatHostMode::Silent,
                                Fault{.status = 502, .body = "{}"}, R"("comfy"/"unknown"/error)",
                                R"("ollama_dialect"/"unknown"/error)", false, false}),
    [](const auto& param) { return param.param.name; });

TEST_F(PoolPoll, ErrorsCarryTheClientsSentences) {
    start_one_port(ChatHostMode::NoPs);
    faults().set("GET", "/comfy/system_stats", Fault{.status = 503, .body = "{}"});
    const RemotePoolInfo pool = poll();
    const std::string base = m_pool->comfy().base_url();
    EXPECT_EQ(json::to_text(pool.backends[0].status),
              R"({"state":"error","message":")" + base +
                  R"( answered 503 Service Unavailable — is that a ComfyUI instance?"})");
    EXPECT_EQ(pool.backends[1].error, m_pool->chat().base_url() + "/api/ps answered 404 Not Found");
    EXPECT_TRUE(pool.backends[1].models.empty());
}

TEST_F(PoolPoll, AChatProviderWithoutRootIsOpaqueWithoutARequest) {
    start_one_port();
    m_target.comfy_base_url.reset();
    m_target.chat->management_root.reset();
    const RemotePoolInfo pool = poll();
    ASSERT_EQ(pool.backends.size(), 1u);
    EXPECT_EQ(summary(pool.backends[0]), R"("opaque"/"none"/{"state":"unknown"})");
    EXPECT_EQ(pool.backends[0].error, "No management URL could be derived for this endpoint.");
    EXPECT_EQ(pool.vram_free_mb, std::nullopt);
    for (const auto& entry : m_pool->chat().server().request_log().entries()) {
        EXPECT_NE(entry.path, "/api/ps");
    }
}

TEST_F(PoolPoll, TwoPortsAreReadEachFromItsOwnHost) {
    auto comfy = standins::comfyui::ComfyStandin::start(
        {.card = {.total_bytes = 16 * GIB, .clock = &m_clock}, .clock = &m_clock});
    ASSERT_TRUE(comfy.has_value());
    auto chat = standins::chat_host::ChatHost::start({.clock = &m_clock});
    ASSERT_TRUE(chat.has_value());
    m_target = {.key = "k",
                .label = "k",
                .comfy_base_url = (*comfy)->base_url(),
                .chat = ChatTarget{.provider_id = "p1",
                                   .label = "",
                                   .base_url = (*chat)->openai_base_url(),
                                   .management_root = (*chat)->base_url()}};
    const RemotePoolInfo pool = poll();
    EXPECT_EQ(pool.vram_total_mb, 16u * 1024);
    ASSERT_EQ(pool.backends.size(), 2u);
    EXPECT_EQ(pool.backends[1].label, "");
    EXPECT_EQ(summary(pool.backends[1]), R"("ollama_dialect"/"full"/{"state":"idle"})");
    EXPECT_EQ((*comfy)->server().request_log().entries().size(), 1u);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
