// The facilities are added in their fixed order, and adding them registers the
// states they keep.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "context/app_context.hpp"
#include "shell/facilities.hpp"
#include "shell/updater.hpp"

namespace tolvane::shell {
namespace {

TEST(Facilities, AreAddedInTheirOrder) {
    std::vector<std::string_view> identifiers;
    // The whole list is compared, so a facility that is added, removed or moved fails here until
    // the expected list follows.
    for (const Facility& facility : facilities()) identifiers.push_back(facility.identifier);
    EXPECT_EQ(identifiers, (std::vector<std::string_view>{
                               "clipboard-manager", "opener", "fs", "dialog", "shell", "deep-link",
                               "virtual-keyboard", "window-state", "updater", "process"}));
}

TEST(Facilities, AddingThemRegistersTheirStates) {
    static const std::vector<context::EmbeddedAsset> no_assets;
    auto built = context::build_app_context(context::FrontendAssets({no_assets, {}}));
    // Stops the test here on a failed build, since `*built` is read below.
    ASSERT_TRUE(built.has_value());
    ManagedState state;
    add_facilities(state, *built);
    // A ManagedState starts empty and gives a null pointer for a type it does not hold, so
    // non-null means that add_facilities put the state there.
    EXPECT_NE(state.get<VirtualKeyboardState>(), nullptr);
    EXPECT_NE(state.get<Updater>(), nullptr);
}

}  // namespace
}  // namespace tolvane::shell
