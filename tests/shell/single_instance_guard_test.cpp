#include "shell/single_instance_guard.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

using testing::TempDir;

TEST(SingleInstanceGuard, ALaterLaunchHandsItsArgumentsToTheFirst) {
    TempDir runtime;
    auto first = SingleInstanceGuard::acquire(runtime / "run", "app");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->role(), InstanceRole::Primary);

    auto second = SingleInstanceGuard::acquire(runtime / "run", "app");
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->role(), InstanceRole::Secondary);
    std::jthread sender([&] { EXPECT_TRUE(second->hand_over({"--open", "", "a b"}).has_value()); });

    pollfd ready{first->listen_fd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    auto args = first->accept_hand_over();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (std::vector<std::string>{"--open", "", "a b"}));
}

TEST(SingleInstanceGuard, TheLockIsFreeAgainOnceTheFirstHasGone) {
    TempDir runtime;
    {
        auto first = SingleInstanceGuard::acquire(runtime.path(), "app");
        ASSERT_TRUE(first.has_value());
    }
    // A socket file left behind by a run that died does not stop the next one.
    testing::write_file(runtime / "app.sock", "stale");
    auto next = SingleInstanceGuard::acquire(runtime.path(), "app");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->role(), InstanceRole::Primary);
}

TEST(SingleInstanceGuard, HandOverWithoutAListenerFails) {
    TempDir runtime;
    auto first = SingleInstanceGuard::acquire(runtime.path(), "app");
    ASSERT_TRUE(first.has_value());
    auto second = SingleInstanceGuard::acquire(runtime.path(), "app");
    ASSERT_EQ(second->role(), InstanceRole::Secondary);
    std::filesystem::remove(runtime / "app.sock");
    EXPECT_FALSE(second->hand_over({}).has_value());
}

}  // namespace
}  // namespace tolvane::shell
