// The gate's switch in comfy_settings.json: stored without touching the
// other settings, and never losing a change to (or from) a ComfyUI settings
// save running at the same time.

#include "imagegen_figcount/gate_switch.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::figcount {
namespace {

using tolvane::testing::TempDir;

TEST(GateSwitch, StoresOnlyTheSwitch) {
    TempDir app;
    EXPECT_FALSE(gate_switch(app.path()));
    comfy::ComfySettings settings = comfy::fresh_install_settings();
    settings.enabled = true;
    settings.workflow_overrides["wf"] = {.draft_steps = 6};
    ASSERT_TRUE(comfy::save_settings(app.path(), settings).has_value());

    ASSERT_TRUE(store_gate_switch(app.path(), true).has_value());
    const comfy::ComfySettings on = comfy::load_settings(app.path());
    EXPECT_TRUE(on.figcount_enabled);
    EXPECT_TRUE(on.enabled);
    EXPECT_EQ(on.workflow_overrides.at("wf").draft_steps, 6);

    ASSERT_TRUE(store_gate_switch(app.path(), false).has_value());
    EXPECT_FALSE(gate_switch(app.path()));
}

// Four threads toggle the switch while four others each add their own
// workflow overrides through the settings store. A toggle that loaded and
// saved outside the store's mutex would drop overrides saved in between.
TEST(GateSwitch, RacingSettingsSavesLoseNoChange) {
    constexpr int TOGGLERS = 4;
    constexpr int SAVERS = 4;
    constexpr int ROUNDS = 40;
    TempDir app;
    std::barrier start(TOGGLERS + SAVERS);
    std::vector<std::thread> threads;
    for (int t = 0; t < TOGGLERS; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Every toggler's last write is "on", so the switch must end on.
            for (int round = 0; round < ROUNDS; ++round) {
                const bool on = round == ROUNDS - 1 || (round + t) % 2 == 0;
                EXPECT_TRUE(store_gate_switch(app.path(), on).has_value());
            }
            EXPECT_TRUE(store_gate_switch(app.path(), true).has_value());
        });
    }
    for (int s = 0; s < SAVERS; ++s) {
        threads.emplace_back([&, s] {
            start.arrive_and_wait();
            for (int round = 0; round < ROUNDS; ++round) {
                const std::string id = "wf-" + std::to_string(s) + "-" + std::to_string(round);
                EXPECT_TRUE(comfy::update_settings(app.path(), [&](comfy::ComfySettings& settings) {
                                settings.workflow_overrides[id].final_steps = round;
                            }).has_value());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const comfy::ComfySettings settings = comfy::load_settings(app.path());
    EXPECT_EQ(settings.workflow_overrides.size(), std::size_t{SAVERS * ROUNDS});
    EXPECT_TRUE(settings.figcount_enabled);
}

}  // namespace
}  // namespace tolvane::imagegen::figcount
