/*
 * Measures how much a piece of work adds to the resident memory of this process, from the kernel's
 * figures in /proc/self/status. Each measurement takes VmRSS as its base before the work and
 * subtracts it from a later reading, so memory other threads take or free meanwhile counts too.
 */
#include "support/peak_memory.hpp"

#include <malloc.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace tolvane::testing {

namespace {

long long status_bytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives kilobytes: for "VmRSS:  2048 kB" stoll skips the blanks, stops at the
        // unit, and the result is 2097152.
        if (line.starts_with(field)) return std::stoll(line.substr(field.size())) * 1024;
    }
    ADD_FAILURE() << field << " is not in /proc/self/status";
    return 0LL;
}

}  // namespace

long long peak_resident_growth(const std::function<void()>& work) {
    // Freed memory the allocator still holds would take the growth unseen.
    malloc_trim(0);
    std::ofstream peak_reset("/proc/self/clear_refs");
    peak_reset << "5" << std::flush;  // the peak restarts from here
    EXPECT_TRUE(peak_reset) << "the peak of resident memory cannot be restarted";
    const long long before = status_bytes("VmRSS:");
    work();
    // VmHWM is the highest mark since the reset, so memory that the work has already freed still
    // counts.
    return status_bytes("VmHWM:") - before;
}

long long resident_growth(const std::function<void()>& work) {
    const long long before = status_bytes("VmRSS:");
    work();
    return status_bytes("VmRSS:") - before;
}

long long resident_growth_settled(const std::function<void()>& work, long long bound,
                                  std::chrono::milliseconds patience) {
    const long long before = status_bytes("VmRSS:");
    work();
    const auto due = std::chrono::steady_clock::now() + patience;
    long long growth = status_bytes("VmRSS:") - before;
    // Growth still at or above the bound when patience runs out is returned as it stands, so the
    // caller must compare it.
    while (growth >= bound && std::chrono::steady_clock::now() < due) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        growth = status_bytes("VmRSS:") - before;
    }
    return growth;
}

}  // namespace tolvane::testing
