/*
 * Checks that rfc3339_utc writes no fraction for a whole second and otherwise three, six or nine
 * digits, whichever is the fewest that stays exact; 10us takes six, as .000010.
 */
#include "infra/time_format.hpp"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using namespace std::chrono;

TEST(Rfc3339Utc, FewestExactFractionDigits) {
    const sys_seconds base = sys_days{2025y / March / 1} + 9h + 30min + 5s;
    const struct {
        nanoseconds fraction;
        const char* text;
    } cases[] = {
        {0ns, "2025-03-01T09:30:05+00:00"},
        {500ms, "2025-03-01T09:30:05.500+00:00"},
        {123456us, "2025-03-01T09:30:05.123456+00:00"},
        {123456789ns, "2025-03-01T09:30:05.123456789+00:00"},
        {1ns, "2025-03-01T09:30:05.000000001+00:00"},
        {10us, "2025-03-01T09:30:05.000010+00:00"},
    };
    for (const auto& c : cases) {
        // The sum counts nanoseconds and is cast to the system clock's own tick.
        EXPECT_EQ(rfc3339_utc(time_point_cast<system_clock::duration>(base + c.fraction)), c.text);
    }
}

}  // namespace
}  // namespace tolvane
