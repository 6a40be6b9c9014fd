// Render and chat-side admission on one pool, against the ComfyUI stand-in
// and the memory manager's real pools on the virtual clock: the cases of
// each decision table, the park behind a chat reply at its real 120 s scale,
// and the refusal records left for the interface.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "comfy_client/settings_store.hpp"
#include "comfyui/comfy_standin.hpp"
#include "gpu_coordination/admission.hpp"
#include "gpu_coordination/chat_admission.hpp"
#include "gpu_coordination/coordinated_render_admission.hpp"
#include "gpu_coordination/host_key.hpp"
#include "infra/json/codec.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "support/temp_dir.hpp"
#include "virtual_time.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;
using standins::Fault;

const imagegen::comfy::ServerTimeouts SHORT{.request = 2s, .quick = 2s, .transfer = 2s};

std::string stats(std::uint64_t free_mb, std::uint64_t total_mb, std::uint64_t torch_mb) {
    return fmt::format(
        R"({{"devices":[{{"name":"cuda:0","vram_free":{},"vram_total":{},"torch_vram_total":{}}}]}})",
        free_mb << 20, total_mb << 20, torch_mb << 20);
}

class NoEvents final : public WaitEvents {
public:
    void announce(const GpuWaiting& waiting) override {
        announced.push_back(json::to_text(waiting));
    }
    void resolve(const GpuWaitingResolved& done) override {
        resolved.push_back(json::to_text(done));
    }
    std::vector<std::string> announced;
    std::vector<std::string> resolved;
};

class AdmissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto standin = standins::comfyui::ComfyStandin::start(
            {.card = {.clock = &m_clock}, .clock = &m_clock});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_comfy = std::move(*standin);
        m_key = host_key(m_comfy->base_url());
        settings(true, std::nullopt);
    }
    void TearDown() override { m_comfy->stop(); }

    void settings(bool coordinate, std::optional<std::uint64_t> min_free_mb) {
        imagegen::comfy::ComfySettings stored{.enabled = true,
                                              .base_url = m_comfy->base_url(),
                                              .coordinate_gpu = coordinate,
                                              .min_free_before_render_mb = min_free_mb};
        ASSERT_TRUE(imagegen::comfy::save_settings(m_dir.path(), stored).has_value());
    }
    void answer_stats(std::string body) {
        m_comfy->server().faults().set("GET", "/system_stats",
                                       Fault{.status = 200, .body = std::move(body)});
    }
    // A published reading of the host whose chat backend holds `claims_mb`.
    void publish_claims(std::uint64_t claims_mb) {
        RemotePoolInfo pool{.host_key = *m_key, .label = *m_key};
        pool.backends.push_back({.kind = BackendKind::OllamaDialect,
                                 .base_url = "http://chat",
                                 .status = status::Loaded{},
                                 .models = {{.name = "writer:8b", .size_vram_mb = claims_mb}}});
        m_manager->coordination()->published_pools().publish(pool, m_clock.monotonic_now());
    }
    // remote_chat on this host, its action running `evict` and recording `outcome`.
    void register_chat(
        EvictionOutcome outcome, std::function<void()> evict = [] {}) {
        auto state = m_manager->coordination();
        m_manager->register_remote_unload(
            memory::ServiceId::RemoteChat, m_key,
            std::make_shared<const std::function<void()>>([state, outcome, evict] {
                evict();
                state->record_eviction_outcome(RemoteService::Chat, outcome);
            }));
    }
    RenderAdmissionContext context() {
        return {.app_dir = m_dir.path(), .pools = m_pools, .events = m_events, .timeouts = SHORT};
    }
    // "dispatched", "admitted" (no guard) or the refusal as the log describes it.
    std::string admit(std::uint64_t job_mb = 0) {
        auto admitted =
            gpu_coordination::testing::drive<std::expected<RenderAdmitted, RenderRefusal>>(
                m_clock, [&] { return admit_render(context(), m_comfy->base_url(), job_mb); });
        if (!admitted) return describe(admitted.error());
        m_guard = std::move(admitted->guard);
        return m_guard ? "dispatched" : "admitted";
    }
    std::size_t stats_requests() const {
        std::size_t count = 0;
        for (const auto& entry : m_comfy->server().request_log().entries()) {
            count += entry.path == "/system_stats" ? 1 : 0;
        }
        return count;
    }

    VirtualClock m_clock;
    tolvane::testing::TempDir m_dir{tolvane::testing::TempRoot::Short};
    std::shared_ptr<memory::MemoryManager> m_manager =
        memory::MemoryManager::create({.clock = &m_clock});
    std::shared_ptr<PoolAccess> m_pools = memory::coordination_pools(m_manager);
    std::shared_ptr<NoEvents> m_events = std::make_shared<NoEvents>();
    std::unique_ptr<standins::comfyui::ComfyStandin> m_comfy;
    PoolKey m_key;
    std::optional<BusyGuard> m_guard;
};

struct RenderCase {
    std::string_view name;
    std::optional<std::uint64_t> min_free_mb;
    std::uint64_t job_mb;
    std::optional<std::string> stats;     // none: /system_stats fails
    std::optional<std::uint64_t> claims;  // the published chat claims
    bool chat_registered;
    std::optional<std::chrono::seconds> chat_freed_ago;  // the chat side's keep-warm stamp
    bool eviction_acts;
    std::string after_eviction;  // /system_stats once the chat model is gone
    std::string_view outcome;

    friend void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }
};

class RenderAdmissionTable : public AdmissionTest,
                             public ::testing::WithParamInterface<RenderCase> {};

TEST_P(RenderAdmissionTable, DecidesByTheMeasuredHeadroom) {
    const RenderCase& c = GetParam();
    settings(true, c.min_free_mb);
    if (c.stats)
        answer_stats(*c.stats);
    else
        m_comfy->server().faults().set("GET", "/system_stats", Fault{.status = 500, .body = "{}"});
    if (c.claims) publish_claims(*c.claims);
    if (c.chat_freed_ago) {
        m_manager->stamp_eviction(m_key, BusyKind::ChatStream);
        m_clock.advance(*c.chat_freed_ago + 400ms);
    }
    if (c.chat_registered) {
        const std::string after = c.after_eviction;
        register_chat(c.eviction_acts ? EvictionOutcome(eviction::Released{})
                                      : EvictionOutcome(eviction::Declined{"busy"}),
                      [this, after] {
                          if (!after.empty()) answer_stats(after);
                      });
    }
    std::string expected(c.outcome);
    if (const auto at = expected.find("HOST"); at != std::string::npos) {
        expected.replace(at, 4, *m_key);
    }
    EXPECT_EQ(admit(c.job_mb), expected);
    EXPECT_EQ(m_manager->busy_kind(m_key).render, c.outcome == "dispatched" ? 1u : 0u);
}

const std::string SHORT_CARD = stats(10000, 24576, 2000);

INSTANTIATE_TEST_SUITE_P(
    Table, RenderAdmissionTable,
    ::testing::Values(
        // 49152 - 20000 - 9000 = 20152 own, above the allocator's 16000: 40152 effective.
        RenderCase{"inferred_own_use_counts",
                   {},
                   0,
                   stats(20000, 49152, 16000),
                   9000,
                   true,
                   {},
                   false,
                   "",
                   "dispatched"},
        // Unknown claims fall back to the allocator's slice: 36000.
        RenderCase{"claims_unknown_floor",
                   {},
                   0,
                   stats(20000, 49152, 16000),
                   {},
                   true,
                   {},
                   false,
                   "",
                   "dispatched"},
        RenderCase{"clip_needs_more",
                   {},
                   90112,
                   stats(20000, 49152, 16000),
                   {},
                   false,
                   {},
                   false,
                   "",
                   "dispatched"},
        RenderCase{"stats_unreachable", {}, 0, {}, {}, true, {}, false, "", "dispatched"},
        RenderCase{
            "nothing_to_evict_here", {}, 0, SHORT_CARD, {}, false, {}, false, "", "dispatched"},
        RenderCase{"keep_warm_of_the_chat_side",
                   {},
                   0,
                   SHORT_CARD,
                   {},
                   true,
                   100s,
                   false,
                   "",
                   "KeepWarm { host: \"HOST\", remaining_s: 199 }"},
        RenderCase{"eviction_frees_enough",
                   {},
                   0,
                   SHORT_CARD,
                   {},
                   true,
                   {},
                   true,
                   stats(30000, 49152, 3000),
                   "dispatched"},
        RenderCase{"eviction_declines",
                   {},
                   0,
                   SHORT_CARD,
                   {},
                   true,
                   {},
                   false,
                   "",
                   "InsufficientVram { host: \"HOST\", free_mb: 10000, reclaimable_mb: 2000, "
                   "chat_claims_mb: null, needed_mb: 32768, evicted: false }"},
        // The cached 18000 MB claim lags: the 20000 MB freed are taken off it.
        RenderCase{"stale_claims_after_eviction",
                   100000,
                   0,
                   stats(10000, 49152, 0),
                   18000,
                   true,
                   {},
                   true,
                   stats(30000, 49152, 0),
                   "InsufficientVram { host: \"HOST\", free_mb: 30000, reclaimable_mb: 1152, "
                   "chat_claims_mb: 18000, needed_mb: 100000, evicted: true }"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A short render while this application streams a chat reply waits for it:
// the reply ending at 5 s resolves the park and the second pass decides; a
// reply still streaming at 120 s refuses the render as retryable.
TEST_F(AdmissionTest, AShortRenderWaitsForTheChatReplyOnItsHost) {
    answer_stats(SHORT_CARD);
    std::optional<BusyGuard> stream = m_manager->mark_busy(m_key, BusyKind::ChatStream);
    auto admitted = gpu_coordination::testing::drive<std::expected<RenderAdmitted, RenderRefusal>>(
        m_clock, [&] { return admit_render(context(), m_comfy->base_url(), 0); }, 1,
        [&](int step) {
            if (step == 5) stream.reset();
        });
    ASSERT_TRUE(admitted.has_value());
    ASSERT_TRUE(admitted->guard.has_value());
    ASSERT_EQ(m_events->resolved.size(), 1u);
    EXPECT_EQ(m_events->announced[0],
              fmt::format(R"({{"poolHost":"{}","waiting":"render_behind_chat","sinceMs":0,)"
                          R"("timeoutMs":120000}})",
                          *m_key));
    EXPECT_EQ(m_events->resolved[0],
              fmt::format(R"({{"poolHost":"{}","waiting":"render_behind_chat","waitedMs":6000,)"
                          R"("resolved":true}})",
                          *m_key));
    admitted->guard.reset();

    stream = m_manager->mark_busy(m_key, BusyKind::ChatStream);
    const imagegen::comfy::AdmissionRequest clip{.base_url = m_comfy->base_url(),
                                                 .target = {.id = "shot-1"},
                                                 .generation_id = "gen-1",
                                                 .video = true};
    CoordinatedRenderAdmission seam(context());
    auto refused = gpu_coordination::testing::drive<
        std::expected<imagegen::comfy::AdmissionGuard, imagegen::comfy::RenderRefusal>>(
        m_clock, [&] { return seam.admit_render(clip); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().detail,
              fmt::format(R"(WaitingOnChat {{ host: "{}", waited_s: 120 }})", *m_key));
    const auto record = m_manager->coordination()->render_refusals().take(std::string("video"),
                                                                          m_clock.monotonic_now());
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->retryable);
    EXPECT_EQ(record->shot_id, "shot-1");
    EXPECT_EQ(record->generation_id, "gen-1");
    // The render's failure carries the same record to the command that answers it.
    EXPECT_EQ(refused.error().record, json::to_text(*record));
    EXPECT_EQ(m_manager->busy_kind(m_key).render, 0u);
}

TEST_F(AdmissionTest, CoordinationOffAdmitsWithoutAskingTheHost) {
    settings(false, std::nullopt);
    answer_stats(SHORT_CARD);
    EXPECT_EQ(admit(), "admitted");
    EXPECT_EQ(stats_requests(), 0u);
}

// A render in flight queues the next one behind it without a measurement.
TEST_F(AdmissionTest, ARenderBehindARenderIsQueuedUnmeasured) {
    answer_stats(SHORT_CARD);
    const BusyGuard running = m_manager->mark_busy(m_key, BusyKind::Render);
    EXPECT_EQ(admit(), "dispatched");
    EXPECT_EQ(stats_requests(), 0u);
    EXPECT_EQ(m_manager->busy_kind(m_key).render, 2u);
}

struct ChatCase {
    std::string_view name;
    bool render_in_flight;
    std::optional<std::string> state;  // the model's state word; none: not listed
    std::optional<std::uint64_t> free_mb;
    std::optional<std::uint64_t> wake_mb;
    bool chat_evicted_by_render;
    std::string_view outcome;  // "sent", "sent+freed" or "refused"

    friend void PrintTo(const ChatCase& c, std::ostream* out) { *out << c.name; }
};

class ChatAdmissionTable : public AdmissionTest, public ::testing::WithParamInterface<ChatCase> {
protected:
    chat::ModelProvider provider() const {
        return {.id = "gpu-box",
                .kind = chat::ProviderKind::Ollama,
                .base_url = "http://chat/v1",
                .model = "writer:8b",
                .coordination_enabled = true};
    }
};

TEST_P(ChatAdmissionTable, DecidesOnTheSharedPool) {
    const ChatCase& c = GetParam();
    m_manager->coordination()->capabilities().store(
        "gpu-box", {.kind = BackendKind::OllamaDialect, .probed_at = m_clock.monotonic_now()});
    RemotePoolInfo pool{
        .host_key = *m_key, .label = *m_key, .vram_total_mb = 24576, .vram_free_mb = c.free_mb};
    RemoteBackendInfo chat{
        .kind = BackendKind::OllamaDialect, .base_url = "http://chat/v1", .status = status::Idle{}};
    if (c.state)
        chat.models.push_back({.name = "writer:8b", .wake_vram_mb = c.wake_mb, .state = c.state});
    pool.backends = {
        chat,
        {.kind = BackendKind::Comfy, .base_url = m_comfy->base_url(), .status = status::Idle{}}};
    if (c.chat_evicted_by_render) m_manager->stamp_eviction(m_key, BusyKind::Render);
    m_clock.advance(1s);
    m_manager->coordination()->published_pools().publish(
        pool, m_clock.monotonic_now() - (c.chat_evicted_by_render ? 2s : 0s));
    std::optional<BusyGuard> render;
    if (c.render_in_flight) render = m_manager->mark_busy(m_key, BusyKind::Render);
    bool freed = false;
    m_manager->register_remote_unload(
        memory::ServiceId::RemoteComfy, m_key,
        std::make_shared<const std::function<void()>>([&freed] { freed = true; }));

    auto admitted = admit_chat_send(m_pools, provider());
    EXPECT_EQ(m_manager->coordination()->chat_streams().active("gpu-box"), admitted ? 1u : 0u);
    const std::string outcome = !admitted ? "refused" : freed ? "sent+freed" : "sent";
    EXPECT_EQ(outcome, c.outcome);
    if (admitted) {
        EXPECT_EQ(m_manager->busy_kind(m_key).chat_stream, 1u);
    } else {
        const auto record =
            m_manager->coordination()->chat_refusal().take("gpu-box", m_clock.monotonic_now());
        ASSERT_TRUE(record.has_value());
        // The refused send carries the same record, so its caller needs no second call.
        EXPECT_EQ(admitted.error(), Rejection::refused(record->message, json::to_text(*record)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatAdmissionTable,
    ::testing::Values(
        ChatCase{"resident_under_a_render", true, "awake", 20000, 8000, false, "sent"},
        ChatCase{"absent_under_a_render", true, "asleep", 20000, 8000, false, "refused"},
        ChatCase{"own_eviction_makes_it_absent", true, "awake", 20000, 8000, true, "refused"},
        ChatCase{"wake_with_room", false, "asleep", 10048, 8000, false, "sent"},
        // Not listed: asleep, its size unknown, and 24576 - 20000 leaves room.
        ChatCase{"unlisted_wakes_with_room", false, {}, 20000, {}, false, "sent"},
        // 9000 free is less than 8000 + 2048.
        ChatCase{"wake_short_frees_comfy", false, "asleep", 9000, 8000, false, "sent+freed"},
        // Need unknown: 24576 - 16000 = 8576 used, above 8192.
        ChatCase{"used_above_threshold", false, "asleep", 16000, {}, false, "sent+freed"},
        ChatCase{"used_at_threshold", false, "asleep", 16384, {}, false, "sent"},
        // A render evicted the chat model just now: ComfyUI is not freed back.
        ChatCase{"keep_warm_of_the_render_side", false, "awake", 9000, 8000, true, "sent"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A render admission holding the slot past 15 s refuses the send.
TEST_F(AdmissionTest, AChatSendGivesUpOnAHeldSlotAfterFifteenSeconds) {
    m_manager->coordination()->capabilities().store(
        "gpu-box", {.kind = BackendKind::OllamaDialect, .probed_at = m_clock.monotonic_now()});
    m_manager->coordination()->published_pools().publish(
        {.host_key = *m_key,
         .backends = {{.kind = BackendKind::OllamaDialect,
                       .base_url = "http://chat/v1",
                       .status = status::Idle{}}}},
        m_clock.monotonic_now());
    auto held = m_manager->acquire_decision_slot(m_key);
    ASSERT_TRUE(held.has_value());
    const chat::ModelProvider provider{.id = "gpu-box",
                                       .kind = chat::ProviderKind::Ollama,
                                       .base_url = "http://chat/v1",
                                       .model = "writer:8b",
                                       .coordination_enabled = true};
    const Clock::Instant start = m_clock.monotonic_now();
    auto refused = gpu_coordination::testing::drive<KindedResult<ChatAdmission>>(
        m_clock, [&] { return admit_chat_send(m_pools, provider); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(m_clock.monotonic_now() - start, 15s);
    EXPECT_EQ(refused.error().message, chat_refusal_message(*m_key));
    EXPECT_EQ(refused.error().kind, ErrorKind::Refused);
    EXPECT_EQ(m_manager->coordination()->chat_streams().active("gpu-box"), 0u);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
