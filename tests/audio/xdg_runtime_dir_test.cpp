// The runtime folder handed to the system's speech programs and players.

#include "audio/xdg_runtime_dir.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"

namespace tolvane::audio {
namespace {

using tolvane::testing::ScopedEnv;

TEST(XdgRuntimeDir, TheEnvironmentsValueElseTheFolderOfTheProcesssUser) {
    const std::string own = "/run/user/" + std::to_string(::getuid());
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"/somewhere/else", "/somewhere/else"},
        {std::nullopt, own},
        {"/run/\xff", own},  // not text: ignored
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(resolve_xdg_runtime_dir(), expected) << value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace tolvane::audio
