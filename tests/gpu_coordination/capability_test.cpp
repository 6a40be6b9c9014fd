// A probe record's tier as it ages on the virtual clock, the interface's
// badge, and the registry that keeps one record per provider.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gpu_coordination/capability.hpp"
#include "gpu_coordination/coordination_state.hpp"
#include "infra/json/codec.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;

// Sets only what the tier depends on, namely kind, the two flags and the probe time, and leaves
// the other fields at their defaults. The flags are independent of the kind, so a test can build
// an Ollama record with either route cleared.
BackendCapabilities record_of(BackendKind kind, bool has_status, bool has_unload,
                              Clock::Instant at) {
    return {.kind = kind, .has_status = has_status, .has_unload = has_unload, .probed_at = at};
}

// One row of the tier table. `age` is how far the clock moves between the probe and the reading,
// so 0s reads the record at the instant it was made.
struct TierCase {
    std::string_view name;
    BackendKind kind;
    bool has_status;
    bool has_unload;
    std::chrono::nanoseconds age;
    CapabilityTier tier;

    // googletest finds this by argument-dependent lookup and prints the row's name in a failure,
    // where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const TierCase& c, std::ostream* out) { *out << c.name; }
};

class Tier : public ::testing::TestWithParam<TierCase> {};

TEST_P(Tier, FollowsTheFlagsWhileFreshAndIsUnknownOnceStale) {
    VirtualClock clock;
    const TierCase& c = GetParam();
    // The record has to be stamped before the clock moves. Built after the advance, it would have
    // age zero and the stale rows could not reach Unknown.
    const BackendCapabilities record =
        record_of(c.kind, c.has_status, c.has_unload, clock.monotonic_now());
    clock.advance(c.age);
    EXPECT_EQ(record.tier(clock.monotonic_now()), c.tier);
}

// The rows pin the edges. Exactly 300s still counts as fresh and 1ms more does not, whatever the
// flags say. With status cleared, a set unload flag does not help: the tier is None, not a partial
// one. An unreachable record is Unknown after only 1s, so there the kind decides and not the age.
INSTANTIATE_TEST_SUITE_P(
    Table, Tier,
    ::testing::Values(
        TierCase{"dialect_fresh", BackendKind::OllamaDialect, true, true, 0s, CapabilityTier::Full},
        TierCase{"dialect_at_300s", BackendKind::OllamaDialect, true, true, 300s,
                 CapabilityTier::Full},
        TierCase{"dialect_past_300s", BackendKind::OllamaDialect, true, true, 300s + 1ms,
                 CapabilityTier::Unknown},
        TierCase{"unload_cleared", BackendKind::OllamaDialect, true, false, 10s,
                 CapabilityTier::StatusOnly},
        TierCase{"status_cleared", BackendKind::OllamaDialect, false, true, 10s,
                 CapabilityTier::None},
        TierCase{"opaque", BackendKind::Opaque, false, false, 300s, CapabilityTier::None},
        TierCase{"opaque_stale", BackendKind::Opaque, false, false, 301s, CapabilityTier::Unknown},
        TierCase{"unreachable_at_once", BackendKind::Unreachable, false, false, 1s,
                 CapabilityTier::Unknown}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CapabilityBadge, OfAProbedProviderCopiesTheRecordWithItsAgeAndTier) {
    VirtualClock clock;
    BackendCapabilities record =
        record_of(BackendKind::OllamaDialect, true, true, clock.monotonic_now());
    record.version = "0.9.6";
    record.management_root = "http://gpu:11434/";
    record.host_key = "gpu:11434";
    // Set although the expected text has no key for it: the comparison covers the whole JSON, so a
    // badge that began to expose the wake sizes would fail here.
    record.wake_sizes = {{"writer:8b", 12288}};
    // An age of 301.999s must appear as 301, because whole seconds are cut off and not rounded up.
    // It also lies past the 300s limit, so the tier reads unknown while both flags are still
    // copied as true.
    clock.advance(301s + 999ms);
    EXPECT_EQ(
        json::to_text(public_view("p1", record, clock.monotonic_now())),
        R"({"providerId":"p1","coordinationEnabled":true,"kind":"ollama_dialect","tier":"unknown",)"
        R"("version":"0.9.6","hasStatus":true,"hasUnload":true,)"
        R"("managementRoot":"http://gpu:11434/","hostKey":"gpu:11434","ageSecs":301,"error":null})");
}

TEST(CapabilityBadge, OfAnUnreachableProbeCarriesItsError) {
    // No clock is needed, since the view takes the current instant as an argument: probed at 5s
    // and viewed at 7s gives an age of 2.
    const Clock::Instant at{5s};
    const BackendCapabilitiesPublic view =
        public_view("p1", BackendCapabilities::unreachable("Could not reach x.", at), at + 2s);
    EXPECT_EQ(view.kind, BackendKind::Unreachable);
    EXPECT_EQ(view.tier, CapabilityTier::Unknown);
    EXPECT_EQ(view.error, "Could not reach x.");
    EXPECT_EQ(view.age_secs, 2u);
}

// Without a record there is nothing to date or classify, so kind and age are null and not zero,
// while the two flags are plain false.
TEST(CapabilityBadge, OfAProviderWithoutCoordinationKnowsNothing) {
    EXPECT_EQ(json::to_text(uncoordinated_view("p2")),
              R"({"providerId":"p2","coordinationEnabled":false,"kind":null,"tier":"unknown",)"
              R"("version":null,"hasStatus":false,"hasUnload":false,"managementRoot":null,)"
              R"("hostKey":null,"ageSecs":null,"error":null})");
}

// Reaches the registry through the coordination state that owns it. googletest builds a new
// fixture for each test, so no record carries over from one to the next.
class Registry : public ::testing::Test {
protected:
    CapabilityRegistry& registry() { return m_state.capabilities(); }

    GpuCoordinationState m_state;
    const Clock::Instant m_at{100s};
};

TEST_F(Registry, StartsEmptyAndGivesCopies) {
    EXPECT_EQ(registry().cached("p1"), std::nullopt);
    BackendCapabilities record = record_of(BackendKind::OllamaDialect, true, true, m_at);
    record.wake_sizes = {{"writer:8b", 12288}};
    registry().store("p1", record);
    auto copy = registry().cached("p1");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->wake_sizes, record.wake_sizes);
    // Alters only the returned value. The second lookup below must still see the flag set, which
    // shows that callers cannot change the registry through what it hands out.
    copy->has_unload = false;
    EXPECT_TRUE(registry().cached("p1")->has_unload);
    // "p" is a prefix of the stored "p1", so this fails if keys are matched on anything less than
    // the whole id.
    EXPECT_EQ(registry().cached("p"), std::nullopt);
}

// Walks one record down from Full to StatusOnly to None, then back to Full through a new store,
// which replaces the cleared flags along with the probe time.
TEST_F(Registry, ADowngradeClearsOneFlagUntilTheNextStore) {
    registry().store("p1", record_of(BackendKind::OllamaDialect, true, true, m_at));
    registry().downgrade_unload("p1");
    EXPECT_EQ(registry().cached("p1")->tier(m_at), CapabilityTier::StatusOnly);
    // A downgrade must leave the probe time alone. Restamping it would make the rest of an old
    // record count as fresh for another 300s.
    EXPECT_EQ(registry().cached("p1")->probed_at, m_at);
    registry().downgrade_status("p1");
    EXPECT_EQ(registry().cached("p1")->tier(m_at), CapabilityTier::None);
    registry().store("p1", record_of(BackendKind::OllamaDialect, true, true, m_at + 5s));
    EXPECT_EQ(registry().cached("p1")->tier(m_at + 5s), CapabilityTier::Full);
    // A downgrade of a provider without a record makes none.
    registry().downgrade_unload("p2");
    EXPECT_EQ(registry().cached("p2"), std::nullopt);
}

TEST_F(Registry, ForgetsOneProviderOrKeepsOnlyOne) {
    for (std::string_view id : {"p1", "p2", "p3"}) {
        registry().store(id, record_of(BackendKind::Opaque, false, false, m_at));
    }
    registry().forget("p2");
    EXPECT_EQ(registry().cached("p2"), std::nullopt);
    registry().keep_only("p3");
    EXPECT_EQ(registry().cached("p1"), std::nullopt);
    EXPECT_TRUE(registry().cached("p3").has_value());
    // With no provider to keep, the call empties the registry, so even the survivor of the
    // previous step goes.
    registry().keep_only(std::nullopt);
    EXPECT_EQ(registry().cached("p3"), std::nullopt);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
