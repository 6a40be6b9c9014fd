// How a published pool reading reads as it ages: fresh through 75 s, then
// stale with its live figures blanked and its fixed facts kept.

#include <gtest/gtest.h>

#include "gpu_coordination/published_pools.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;

// Ages one fixed reading by hand-picked instants and checks what read_published_pool and
// PublishedPools return for it. The sample fills live figures and fixed facts alike, so a blanked
// field can be told from one that was never set. Its two backends differ in status, models and
// error, which lets the stale case check both kinds of backend at once.
RemotePoolInfo reading() {
    RemoteBackendInfo comfy;
    comfy.kind = BackendKind::Comfy;
    comfy.label = "ComfyUI";
    comfy.base_url = "http://gpu:8188";
    comfy.status = status::Idle{};
    comfy.tier = CapabilityTier::StatusOnly;
    comfy.version = "0.3.1";
    comfy.measured_mb = 9000;
    comfy.torch_vram_total_mb = 4000;
    RemoteBackendInfo chat = comfy;
    chat.kind = BackendKind::OllamaDialect;
    chat.status = status::Loaded{};
    // The copy of the first backend carries its torch figure along, so it is cleared here;
    // measured_mb stays at 9000 in both.
    chat.torch_vram_total_mb.reset();
    chat.models.push_back(RemoteModelInfo{.name = "qwen", .size_vram_mb = 3000});
    chat.error = "no status surface";
    RemotePoolInfo pool;
    pool.host_key = "gpu:8188";
    pool.label = "gpu:8188";
    pool.backends = {comfy, chat};
    pool.vram_total_mb = 24000;
    pool.vram_free_mb = 12000;
    return pool;
}

TEST(PublishedPool, IsFreshAtExactly75Seconds) {
    const Clock::Instant at{100s};
    const RemotePoolInfo read = read_published_pool(reading(), at, at + 75s);
    EXPECT_FALSE(read.stale);
    EXPECT_EQ(read.age_secs, 75u);
    EXPECT_EQ(read.vram_free_mb, 12000u);
    EXPECT_EQ(read.backends[1].models.size(), 1u);
}

TEST(PublishedPool, AMomentLaterIsStaleWithItsLiveFiguresBlanked) {
    const Clock::Instant at{100s};
    // One nanosecond past the limit is enough: staleness is decided on the exact age, while
    // age_secs drops the fraction and still says 75.
    const RemotePoolInfo read = read_published_pool(reading(), at, at + 75s + 1ns);
    EXPECT_TRUE(read.stale);
    EXPECT_EQ(read.age_secs, 75u);
    EXPECT_EQ(read.vram_free_mb, std::nullopt);
    EXPECT_EQ(read.vram_total_mb, 24000u);
    for (const RemoteBackendInfo& backend : read.backends) {
        EXPECT_TRUE(std::holds_alternative<status::Unknown>(backend.status));
        EXPECT_EQ(backend.measured_mb, std::nullopt);
        EXPECT_EQ(backend.torch_vram_total_mb, std::nullopt);
        EXPECT_TRUE(backend.models.empty());
        EXPECT_EQ(backend.version, "0.3.1");
    }
    // The error text is kept when stale, unlike the status and the models.
    EXPECT_EQ(read.backends[1].error, "no status surface");
}

TEST(PublishedPools, APublicationReplacesTheHostsReading) {
    PublishedPools pools;
    RemotePoolInfo first = reading();
    pools.publish(first, Clock::Instant{0s});
    // Same host_key with a different figure, so the second publication must overwrite the entry
    // and not add one. Its age counts from its own instant: 12 s - 10 s = 2 s.
    first.vram_free_mb = 1;
    pools.publish(first, Clock::Instant{10s});
    const auto read = pools.read(Clock::Instant{12s});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].vram_free_mb, 1u);
    EXPECT_EQ(read[0].age_secs, 2u);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
