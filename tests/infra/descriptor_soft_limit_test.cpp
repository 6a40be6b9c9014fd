// The soft limit on descriptors: raised as far as asked within the hard
// limit, never lowered, and given back as it was to every program started.

#include "infra/descriptor_soft_limit.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "infra/child_process.hpp"
#include "support/lowered_descriptor_limit.hpp"

namespace tolvane {
namespace {

rlim_t soft_limit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

// The soft limit a program started now runs with, as it reads it.
std::string started_programs_limit() {
    auto child = run_child_process(
        {.argv = {"/bin/sh", "-c", "ulimit -Sn"}, .standard_output = ChildOutput::Collect});
    EXPECT_TRUE(child.has_value()) << child.error().reason;
    return child ? child->output_tail : std::string();
}

TEST(DescriptorSoftLimit, IsRaisedAsFarAsAskedAndStartedProgramsGetTheGivenOne) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 4'096) GTEST_SKIP() << "the hard limit leaves no room to raise within";
    testing::LoweredDescriptorLimit lowered(1'024);

    EXPECT_EQ(raise_descriptor_soft_limit(2'048), 2'048U);
    EXPECT_EQ(soft_limit(), 2'048U);
    EXPECT_EQ(raise_descriptor_soft_limit(1'500), 2'048U) << "lowered";
    EXPECT_EQ(raise_descriptor_soft_limit(4'096), 4'096U);
    EXPECT_EQ(raise_descriptor_soft_limit(std::numeric_limits<std::size_t>::max()), limit.rlim_max);
    EXPECT_EQ(started_programs_limit(), "1024\n");
    EXPECT_EQ(soft_limit(), limit.rlim_max) << "the process's own limit was put back";
}

}  // namespace
}  // namespace tolvane
