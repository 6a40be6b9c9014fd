/*
 * Exercises the guard that lets one process per folder and name be the primary while later ones
 * pass it their arguments over a Unix socket. Primary and secondary live in the same test process
 * here, as two guards acquired on the same folder. The tests follow the life of that pair:
 * acquire, hand over, release and acquire again. A parameterised test then covers the length limit
 * on the socket's path.
 */
#include "shell/single_instance_guard.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

using testing::TempDir;
using testing::TempRoot;

TEST(SingleInstanceGuard, ALaterLaunchHandsItsArgumentsToTheFirst) {
    TempDir runtime{TempRoot::Short};  // the socket fits however deep the checkout is
    // The `run` folder does not exist yet, so acquiring has to create it.
    auto first = SingleInstanceGuard::acquire(runtime / "run", "app");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->role(), InstanceRole::Primary);

    auto second = SingleInstanceGuard::acquire(runtime / "run", "app");
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->role(), InstanceRole::Secondary);
    // Sending runs on its own thread because the accepting side is served further down in this
    // one. `sender` is declared after both guards, so it is joined before either is destroyed.
    std::jthread sender([&] { EXPECT_TRUE(second->hand_over({"--open", "", "a b"}).has_value()); });

    pollfd ready{first->listen_fd(), POLLIN, 0};
    // Waits at most five seconds for a connection, so a sender that never connects fails the test
    // here instead of leaving the accept below waiting. The result 1 is the number of ready
    // descriptors.
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    auto args = first->accept_hand_over();
    ASSERT_TRUE(args.has_value());
    // The empty argument and the one with a space must arrive as separate, unchanged entries.
    EXPECT_EQ(*args, (std::vector<std::string>{"--open", "", "a b"}));
}

TEST(SingleInstanceGuard, TheLockIsFreeAgainOnceTheFirstHasGone) {
    TempDir runtime{TempRoot::Short};
    {
        // The inner scope ends the first guard's life before the next one is acquired.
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
    TempDir runtime{TempRoot::Short};
    auto first = SingleInstanceGuard::acquire(runtime.path(), "app");
    ASSERT_TRUE(first.has_value());
    auto second = SingleInstanceGuard::acquire(runtime.path(), "app");
    ASSERT_EQ(second->role(), InstanceRole::Secondary);
    // The first guard still lives, so the second remains a secondary, but the path it would
    // connect to is gone.
    std::filesystem::remove(runtime / "app.sock");
    EXPECT_FALSE(second->hand_over({}).has_value());
}

struct PathLengthCase {
    // Length of the whole socket path, without the terminating NUL. Linux gives `sun_path` 108
    // bytes including that NUL, so 107 is the longest that fits.
    std::size_t socket_path_bytes;
    bool fits;
};

class SocketPathLength : public ::testing::TestWithParam<PathLengthCase> {};

TEST_P(SocketPathLength, AFolderTooDeepForTheSocketIsNamedAndLeftUncreated) {
    TempDir runtime{TempRoot::Short};
    // Counts two slashes and `app.sock`, 10 bytes beyond the temporary folder. If that folder's
    // path has 20 bytes, `around` is 30 and the 107 case gets 77 letters: 20 + 1 + 77 + 1 + 8 =
    // 107. The subtraction below is unsigned, so the temporary path must stay short.
    const std::size_t around = runtime.path().string().size() + std::string("//app.sock").size();
    const auto folder = runtime / std::string(GetParam().socket_path_bytes - around, 'd');
    ASSERT_EQ((folder / "app.sock").string().size(), GetParam().socket_path_bytes);

    auto guard = SingleInstanceGuard::acquire(folder, "app");
    if (GetParam().fits) {
        ASSERT_TRUE(guard.has_value()) << guard.error().display();
        EXPECT_EQ(guard->role(), InstanceRole::Primary);
        return;
    }
    ASSERT_FALSE(guard.has_value());
    EXPECT_EQ(guard.error().display(), "I/O error: The runtime folder " + folder.string() +
                                           " is too long for a socket path (at most 107 bytes)");
    // The length has to be checked before the folder is created.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(Bytes, SocketPathLength,
                         ::testing::Values(PathLengthCase{107, true}, PathLengthCase{108, false},
                                           PathLengthCase{200, false}),
                         [](const ::testing::TestParamInfo<PathLengthCase>& param_info) {
                             // The byte count serves as the test name, so the values must stay
                             // distinct.
                             return std::to_string(param_info.param.socket_path_bytes);
                         });

}  // namespace
}  // namespace tolvane::shell
