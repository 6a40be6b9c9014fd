// When the window may leave rendering to the GPU: only with a render node to open.
#include <gtest/gtest.h>

#include "shell/gpu_rendering.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

using testing::TempDir;

TEST(GpuRendering, NeedsARenderNode) {
    struct Case {
        const char* label;
        std::vector<const char*> nodes;  // empty files made in the folder
        GpuRendering expected;
    };
    const Case cases[] = {
        {"no nodes", {}, GpuRendering::Unavailable},
        {"a display card only", {"card0"}, GpuRendering::Unavailable},
        {"a render node", {"card0", "renderD128"}, GpuRendering::Available},
    };
    for (const Case& c : cases) {
        TempDir dri;
        for (const char* node : c.nodes) testing::write_file(dri / node, "");
        EXPECT_EQ(gpu_rendering(dri.path()), c.expected) << c.label;
    }
    TempDir parent;
    EXPECT_EQ(gpu_rendering(parent / "dri"), GpuRendering::Unavailable) << "no folder";
}

}  // namespace
}  // namespace tolvane::shell
