// The management answers of a stock and of a model-swapping host as models
// are loaded, put to sleep, placed and unloaded.

#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using nlohmann::json;
using standins::GIB;
using standins::chat_host::ChatHostMode;
using standins::chat_host::MIB;
using standins::chat_host::ResidentModel;

// ManualClock starts at 2023-11-14T22:13:20Z; a loaded model says it stays five minutes.
constexpr std::string_view EXPIRES_AT = "2023-11-14T22:18:20+00:00";

// An entry without the digest, which is only checked for its form.
json without_digest(json entry) {
    // The entry is taken by value, so the erase below changes only this copy. What is left can be
    // compared as a whole object, where an unexpected extra field fails too.
    EXPECT_TRUE(entry["digest"].is_string() && entry["digest"].get<std::string>().size() == 64)
        << entry.dump();
    entry.erase("digest");
    return entry;
}

// Starts with default options, which give the stock mode.
class StockHost : public ChatHostFixture {
protected:
    void SetUp() override { start(); }
};

// The full comparison of the first entry is what proves that swapping fields such as
// wake_vram_bytes are absent. Models come in the order they were installed, writer first.
TEST_F(StockHost, ReportsItsVersionAndInstalledModelsWithoutSwappingFields) {
    EXPECT_EQ(get_json(at("/api/version")), json({{"version", "0.9.6"}}));
    json tags = get_json(at("/api/tags"))["models"];
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(without_digest(tags[0]), json({{"name", "writer:8b"},
                                             {"model", "writer:8b"},
                                             {"modified_at", "2023-11-14T22:13:20+00:00"},
                                             {"size", 4608 * MIB}}));
    EXPECT_EQ(tags[1]["name"], "sketch:3b");
    EXPECT_EQ(get_json(at("/api/ps")), json({{"models", json::array()}}));
}

// On a stock host size_vram equals size, here 4608 MiB for both. The manual clock stands still
// unless moved, so the expiry is exactly the start time plus five minutes.
TEST_F(StockHost, LoadedModelIsListedWithItsWholeSizeOnTheCardUntilUnloaded) {
    // Loads through the host object and not over HTTP, so only the listing and the unload are
    // exercised as requests.
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    json ps = get_json(at("/api/ps"))["models"];
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(without_digest(ps[0]), json({{"name", "writer:8b"},
                                           {"model", "writer:8b"},
                                           {"size", 4608 * MIB},
                                           {"expires_at", EXPIRES_AT},
                                           {"size_vram", 4608 * MIB}}));

    http::Response answer = unload("writer:8b");
    ASSERT_EQ(answer.status, 200) << answer.body;
    json unloaded = json::parse(answer.body);
    EXPECT_EQ(unloaded["done_reason"], "unload");
    EXPECT_EQ(unloaded["model"], "writer:8b");
    EXPECT_EQ(unloaded["message"], json({{"role", "assistant"}, {"content", ""}}));
    EXPECT_EQ(get_json(at("/api/ps"))["models"], json::array());
}

// Installed but not loaded is still a success, because the wanted state already holds; only a name
// the host has not installed gives 404.
TEST_F(StockHost, UnloadOfAModelItDoesNotHoldConfirmsAndOfOneItLacksIsNotFound) {
    EXPECT_EQ(unload("sketch:3b").status, 200);
    http::Response missing = unload("ghost:1b");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(json::parse(missing.body), json({{"error", "model 'ghost:1b' not found"}}));
}

// A refused load returns false and must leave no half-made entry in the listing.
TEST_F(StockHost, LoadingAModelItLacksChangesNothing) {
    EXPECT_FALSE(m_host->models().load("ghost:1b"));
    EXPECT_EQ(get_json(at("/api/ps"))["models"], json::array());
}

class SwappingHost : public ChatHostFixture {
protected:
    void SetUp() override { start({.mode = ChatHostMode::Swapping}); }
};

// The wake size is told for installed models even while none is loaded.
TEST_F(SwappingHost, TagsCarryWakeSizes) {
    json tags = get_json(at("/api/tags"))["models"];
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]["wake_vram_bytes"], 12 * GIB);
    EXPECT_EQ(tags[1]["wake_vram_bytes"], 6 * GIB);
}

// In this mode size_vram is the wake size of 12 GiB and no longer the 4608 MiB of size. An unload
// does not remove the entry as on a stock host: the model stays listed as asleep and still holds
// 2800 MiB.
TEST_F(SwappingHost, AwakeModelHoldsItsWakeSizeAndAnUnloadPutsItToSleep) {
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    json awake = get_json(at("/api/ps"))["models"][0];
    EXPECT_EQ(without_digest(awake), json({{"name", "writer:8b"},
                                           {"model", "writer:8b"},
                                           {"size", 4608 * MIB},
                                           {"expires_at", EXPIRES_AT},
                                           {"size_vram", 12 * GIB},
                                           {"state", "awake"},
                                           {"wake_vram_bytes", 12 * GIB},
                                           {"in_flight", 0}}));

    ASSERT_EQ(unload("writer:8b").status, 200);
    json asleep = get_json(at("/api/ps"))["models"];
    ASSERT_EQ(asleep.size(), 1u);
    EXPECT_EQ(asleep[0]["state"], "asleep");
    EXPECT_EQ(asleep[0]["size_vram"], 2800 * MIB);
}

// States are passed on as given, unknown words and odd capitals included, so a client can be tried
// against them. The in-flight count of 5,000,000,000 does not fit in 32 bits and must come through
// whole.
TEST_F(SwappingHost, PlacedModelsAreListedAsGivenInTheOrderTheyCame) {
    m_host->models().place({.name = "sketch:3b", .vram_bytes = 0, .state = "waking"});
    m_host->models().place({.name = "scratch",
                            .vram_bytes = 3 * GIB,
                            .state = "drifting",
                            .in_flight = 5'000'000'000});
    // This model was never loaded or placed, so putting it to sleep adds it as the third entry.
    ASSERT_TRUE(m_host->models().put_to_sleep("writer:8b"));
    // Placing a name that is already listed replaces its values but keeps its position: sketch:3b
    // stays first, and the list ends with three entries, not four.
    m_host->models().place({.name = "sketch:3b", .vram_bytes = 1, .state = "Asleep"});
    ASSERT_TRUE(m_host->models().set_in_flight("sketch:3b", 2));
    EXPECT_FALSE(m_host->models().set_in_flight("ghost:1b", 1));
    json ps = get_json(at("/api/ps"))["models"];
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[0]["name"], "sketch:3b");
    EXPECT_EQ(ps[0]["state"], "Asleep");
    EXPECT_EQ(ps[0]["size_vram"], 1);
    EXPECT_EQ(ps[0]["in_flight"], 2);
    // A model the host has not installed has no wake size to tell.
    EXPECT_EQ(ps[1]["name"], "scratch");
    EXPECT_FALSE(ps[1].contains("wake_vram_bytes"));
    // With no installed size to draw on, the size shown is the video memory it was placed with.
    EXPECT_EQ(ps[1]["size"], 3 * GIB);
    EXPECT_EQ(ps[1]["in_flight"], 5'000'000'000);
    EXPECT_EQ(ps[2]["state"], "asleep");
}

}  // namespace
}  // namespace tolvane::testing
