#include "shell/window_state.hpp"

#include <gtest/gtest.h>

#include "infra/app_error.hpp"
#include "infra/json/codec.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

using testing::TempDir;

constexpr WindowSize FLOOR{800, 600};
const std::vector<ScreenRect> ONE_SCREEN{{0, 0, 1920, 1080}};
const std::vector<ScreenRect> TWO_SCREENS{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

TEST(StateFlagsFrom, AcceptsTheSixBitsOnly) {
    EXPECT_EQ(state_flags_from(0).value(), StateFlags::None);
    EXPECT_EQ(state_flags_from(63).value(), StateFlags::All);
    EXPECT_EQ(state_flags_from(1 | 4).value(), StateFlags::Size | StateFlags::Maximized);
    EXPECT_EQ(state_flags_from(64).error(), "invalid window-state flags 64");
    EXPECT_EQ(state_flags_from(-1).error(), "invalid window-state flags -1");
}

struct PlanCase {
    const char* name;
    SavedWindowState saved;
    StateFlags flags;
    std::vector<ScreenRect> monitors;
    std::optional<std::pair<int, int>> size;
    std::optional<std::pair<int, int>> position;
};

class PlanRestore : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanRestore, KeepsTheWindowUsableAndOnScreen) {
    const PlanCase& c = GetParam();
    const RestorePlan plan = plan_restore(c.saved, c.flags, FLOOR, c.monitors);
    ASSERT_EQ(plan.size.has_value(), c.size.has_value());
    if (c.size) {
        EXPECT_EQ(plan.size->width, c.size->first);
        EXPECT_EQ(plan.size->height, c.size->second);
    }
    ASSERT_EQ(plan.position.has_value(), c.position.has_value());
    if (c.position) {
        EXPECT_EQ(plan.position->x, c.position->first);
        EXPECT_EQ(plan.position->y, c.position->second);
    }
}

using P = std::pair<int, int>;
const SavedWindowState NORMAL{1000, 700, 100, 50, false, true, true, false};

SavedWindowState with_geometry(int width, int height, int x, int y) {
    SavedWindowState state = NORMAL;
    state.width = width;
    state.height = height;
    state.x = x;
    state.y = y;
    return state;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanRestore,
    ::testing::Values(
        PlanCase{"as_saved", NORMAL, StateFlags::All, ONE_SCREEN, P{1000, 700}, P{100, 50}},
        PlanCase{"below_the_floor_is_raised", with_geometry(400, 300, 10, 10), StateFlags::All,
                 ONE_SCREEN, P{800, 600}, P{10, 10}},
        PlanCase{"one_side_below_the_floor", with_geometry(1200, 200, 10, 10), StateFlags::All,
                 ONE_SCREEN, P{1200, 600}, P{10, 10}},
        PlanCase{"no_saved_size", with_geometry(0, 0, 10, 10), StateFlags::All, ONE_SCREEN,
                 std::nullopt, P{10, 10}},
        PlanCase{"right_of_every_monitor", with_geometry(1000, 700, 5000, 50), StateFlags::All,
                 TWO_SCREENS, P{1000, 700}, std::nullopt},
        PlanCase{"above_the_screen", with_geometry(1000, 700, 100, -700), StateFlags::All,
                 ONE_SCREEN, P{1000, 700}, std::nullopt},
        PlanCase{"partly_on_screen", with_geometry(1000, 700, -900, -600), StateFlags::All,
                 ONE_SCREEN, P{1000, 700}, P{-900, -600}},
        PlanCase{"on_the_second_monitor", with_geometry(1000, 700, 2100, 100), StateFlags::All,
                 TWO_SCREENS, P{1000, 700}, P{2100, 100}},
        PlanCase{"that_monitor_gone", with_geometry(1000, 700, 2100, 100), StateFlags::All,
                 ONE_SCREEN, P{1000, 700}, std::nullopt},
        PlanCase{"no_monitor_known", NORMAL, StateFlags::All, {}, P{1000, 700}, std::nullopt},
        PlanCase{"size_only", NORMAL, StateFlags::Size, ONE_SCREEN, P{1000, 700}, std::nullopt},
        PlanCase{"position_only", NORMAL, StateFlags::Position, ONE_SCREEN, std::nullopt,
                 P{100, 50}},
        PlanCase{"nothing", NORMAL, StateFlags::None, ONE_SCREEN, std::nullopt, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PlanRestore, TakesTheFlaggedStatesAndNeverHides) {
    SavedWindowState saved = NORMAL;
    saved.maximized = true;
    saved.fullscreen = true;
    saved.decorated = false;
    saved.visible = false;
    RestorePlan all = plan_restore(saved, StateFlags::All, FLOOR, ONE_SCREEN);
    EXPECT_EQ(all.maximized, true);
    EXPECT_EQ(all.fullscreen, true);
    EXPECT_EQ(all.decorated, false);
    EXPECT_FALSE(all.show);

    saved.visible = true;
    EXPECT_TRUE(plan_restore(saved, StateFlags::Visible, FLOOR, ONE_SCREEN).show);
    RestorePlan none = plan_restore(
        saved, without(StateFlags::All, StateFlags::Maximized | StateFlags::Fullscreen), FLOOR,
        ONE_SCREEN);
    EXPECT_FALSE(none.maximized.has_value());
    EXPECT_FALSE(none.fullscreen.has_value());
}

TEST(MergeWindowState, TakesOnlyTheFlaggedParts) {
    const SavedWindowState saved = NORMAL;
    const SavedWindowState current{1500, 900, 300, 200, true, false, false, true};
    const SavedWindowState size_only = merge_window_state(saved, current, StateFlags::Size);
    EXPECT_EQ(json::to_text(size_only),
              R"({"width":1500,"height":900,"x":100,"y":50,"maximized":false,"visible":true,)"
              R"("decorated":true,"fullscreen":false})");
    EXPECT_EQ(json::to_text(merge_window_state(saved, current, StateFlags::All)),
              json::to_text(current));
    EXPECT_EQ(json::to_text(merge_window_state(saved, current, StateFlags::None)),
              json::to_text(saved));
}

TEST(WindowStateFile, RoundTripsUnderTheWindowsLabels) {
    TempDir dir;
    const auto path = dir / "config/com.tolvane.studio/.window-state.json";
    WindowStates states{{"main", NORMAL}};
    ASSERT_TRUE(write_window_states(path, states));  // the folders are created
    EXPECT_EQ(testing::read_file(path),
              R"({"main":{"width":1000,"height":700,"x":100,"y":50,"maximized":false,)"
              R"("visible":true,"decorated":true,"fullscreen":false}})");
    auto read = read_window_states(path);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(json::to_text(*read), json::to_text(states));
}

TEST(WindowStateFile, MissingAndBrokenFilesAreErrors) {
    TempDir dir;
    auto missing = read_window_states(dir / "none.json");
    ASSERT_FALSE(missing);
    ASSERT_NE(missing.error().io_error(), nullptr);
    EXPECT_EQ(missing.error().io_error()->kind(), IoErrorKind::NotFound);

    for (const char* broken : {"", "{", R"({"main":{"width":10}})", R"({"main":[]})", "[1]"}) {
        testing::write_file(dir / "broken.json", broken);
        auto read = read_window_states(dir / "broken.json");
        ASSERT_FALSE(read) << broken;
        EXPECT_EQ(read.error().kind(), AppErrorKind::SerializationError) << broken;
    }
}

}  // namespace
}  // namespace tolvane::shell
