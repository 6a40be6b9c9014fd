// The runtime folder handed to the system's speech programs and players.

#include "audio/xdg_runtime_dir.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

TEST(XdgRuntimeDir, TheEnvironmentsValueElseTheLoginUidsFolder) {
    TempDir dir;
    tolvane::testing::write_file(dir / "uid-1000", "1000\n");
    tolvane::testing::write_file(dir / "uid-spaced", " 4242 \t");
    tolvane::testing::write_file(dir / "uid-not-utf8", "\xff");
    {
        ScopedEnv set("XDG_RUNTIME_DIR", "/somewhere/else");
        EXPECT_EQ(resolve_xdg_runtime_dir(dir / "uid-spaced"), "/somewhere/else");
    }
    ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"uid-1000", "/run/user/1000"},
        {"uid-spaced", "/run/user/4242"},
        {"uid-not-utf8", "/run/user/1000"},
        {"missing", "/run/user/1000"},
    };
    for (const auto& [file, expected] : cases) {
        EXPECT_EQ(resolve_xdg_runtime_dir(dir / file), expected) << file;
    }
}

TEST(XdgRuntimeDir, AValueThatIsNotTextIsIgnored) {
    TempDir dir;
    tolvane::testing::write_file(dir / "uid", "77");
    ScopedEnv set("XDG_RUNTIME_DIR", "/run/\xff");
    EXPECT_EQ(resolve_xdg_runtime_dir(dir / "uid"), "/run/user/77");
}

}  // namespace
}  // namespace tolvane::audio
