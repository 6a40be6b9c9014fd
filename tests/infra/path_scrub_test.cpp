/*
 * Compares scrub_path with a table of paths and their shortened forms, one test per row.
 */
#include "infra/path_scrub.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::infra::telemetry {
namespace {

struct ScrubCase {
    const char* path;
    const char* scrubbed;
};

class ScrubPath : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubPath, ShortensKnownPrefixes) {
    EXPECT_EQ(scrub_path(GetParam().path), GetParam().scrubbed);
}

// The last src folder wins and beats the home folder: /home/ann/src/a/src/b.rs gives ./src/b.rs. A
// home prefix counts only with the slash after the user name, so /home/ann/ becomes ~/ while
// /home/ann stays. Case matters in both matches.
INSTANTIATE_TEST_SUITE_P(
    Paths, ScrubPath,
    ::testing::Values(ScrubCase{"/home/ann/code/app/src/main.rs", "./src/main.rs"},
                      ScrubCase{"/home/ann/src/a/src/b.rs", "./src/b.rs"},
                      ScrubCase{"relative/src/x", "./src/x"},
                      ScrubCase{"/Users/ann/Documents/a.md", "~/Documents/a.md"},
                      ScrubCase{"/home/ann/projects/x", "~/projects/x"},
                      ScrubCase{"/home/ann/", "~/"}, ScrubCase{"/home/ann", "/home/ann"},
                      ScrubCase{"/Users/ann", "/Users/ann"}, ScrubCase{"/tmp/x", "/tmp/x"},
                      ScrubCase{"/HOME/ann/x", "/HOME/ann/x"},
                      ScrubCase{"/home/ann/SRC/x", "~/SRC/x"}, ScrubCase{"", ""}));

}  // namespace
}  // namespace tolvane::infra::telemetry
