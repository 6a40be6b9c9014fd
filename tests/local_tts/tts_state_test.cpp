// The zarozav status as the interface reads it, and the engine slot: a new
// engine replaces the old one, which is freed, and dropping empties it.

#include "local_tts/tts_state.hpp"

#include <gtest/gtest.h>

#include "infra/json/codec.hpp"
#include "zarozav_fixture.hpp"

namespace tolvane::local_tts {
namespace {

// These strings are what the interface parses: the tag is in "status", and only downloading and
// error carry a second member, "pct" and "message".
TEST(TtsStatusJson, EveryVariantHasItsTagAndMember) {
    const struct {
        TtsStatus status;
        const char* json;
    } cases[] = {
        {status::Idle{}, R"({"status":"idle"})"},
        {status::Checking{}, R"({"status":"checking"})"},
        {status::Downloading{42}, R"({"status":"downloading","pct":42})"},
        {status::Loading{}, R"({"status":"loading"})"},
        {status::Ready{}, R"({"status":"ready"})"},
        {status::Error{"x"}, R"({"status":"error","message":"x"})"},
    };
    // The status member has the variant type, so the codec is exercised through TtsStatus and not
    // through the single alternatives.
    for (const auto& c : cases) EXPECT_EQ(json::to_text(c.status), c.json);
}

// A state as constructed needs no further set-up: its status cell, engine slot and stop flag can
// be dereferenced at once.
TEST(TtsState, StartsIdleWithoutEngineOrStop) {
    const TtsState state;
    EXPECT_EQ(json::to_text(state.status->get()), R"({"status":"idle"})");
    EXPECT_EQ(state.engine->engine, nullptr);
    EXPECT_FALSE(state.stop_flag->load());
}

// Weak pointers watch the two fake engines without keeping them alive, so expiry shows that the
// slot let go.
TEST(EngineSlot, AReplacedOrDroppedEngineIsFreed) {
    EngineSlot slot;
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    const std::weak_ptr<int> first_alive = first;
    const std::weak_ptr<int> second_alive = second;
    install_engine(slot, testing::fake_engine(first));
    install_engine(slot, testing::fake_engine(second));
    // The test gives up its own references first. Otherwise first_alive could not expire, whatever
    // the slot did.
    first.reset();
    second.reset();
    EXPECT_TRUE(first_alive.expired());
    // The second engine outlives the test's reference, which shows that the slot shares ownership
    // of the installed one until drop_engine is called.
    EXPECT_FALSE(second_alive.expired());
    drop_engine(slot);
    EXPECT_TRUE(second_alive.expired());
    EXPECT_EQ(slot.engine, nullptr);
}

}  // namespace
}  // namespace tolvane::local_tts
