/*
 * Pins how a file's path becomes the name of its sidecar: the path text is hashed, the digits get
 * a ".json" ending, and the result lies in the project's .studio/content folder below the data
 * directory.
 */
#include "project/sidecar_path.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace tolvane::project::files {
namespace {

struct NameCase {
    const char* file_path;
    const char* sidecar;
};

class SidecarName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SidecarName, HashesThePathText) {
    // Has to be set before the call, since the expected path starts at this data directory.
    testing::ScopedEnv data("TOLVANE_DATA_DIR", "/data");
    EXPECT_EQ(sidecar_json_path("p1", GetParam().file_path),
              std::filesystem::path("/data/projects/p1/.studio/content") / GetParam().sidecar);
}

INSTANTIATE_TEST_SUITE_P(Cases, SidecarName,
                         ::testing::Values(NameCase{"notes.md", "916c03b7d6f7081d.json"},
                                           NameCase{"chapters/one.md", "e82d505cb3ded105.json"},
                                           // 15 digits: no leading zero is written
                                           NameCase{"chapter2.md", "3e2fba8d08828e9.json"}));

TEST(SidecarName, TakesThePathTextAsGiven) {
    // Both spellings lead to the same file on disk but to different sidecars, so a caller has to
    // use one spelling for saving and reading.
    EXPECT_NE(sidecar_file_name("./notes.md"), sidecar_file_name("notes.md"));
    // Paths of eight bytes and more exercise the full blocks of the hash.
    EXPECT_NE(sidecar_file_name("chapters/one.md"), sidecar_file_name("chapters/two.md"));
}

}  // namespace
}  // namespace tolvane::project::files
