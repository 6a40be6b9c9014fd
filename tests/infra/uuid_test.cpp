/*
 * Draws a hundred ids from uuid_v4 and checks each one's length, dashes, version and variant
 * digits, lowercase hex alphabet and that it has not come up before.
 */
#include "infra/uuid.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tolvane {
namespace {

TEST(UuidV4, IsAVersion4UuidDrawnAfresh) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = uuid_v4();
        ASSERT_EQ(id.size(), 36u) << id;
        for (const std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-') << id;
        EXPECT_EQ(id[14], '4') << id;
        // The variant's two top bits are 10, which leaves 8, 9, a or b.
        EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

}  // namespace
}  // namespace tolvane
