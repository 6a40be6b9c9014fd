#pragma once
// What the operating system says about physical memory: the total and the
// available bytes. On Linux they come from /proc/meminfo ("MemTotal",
// "MemAvailable", in kB). The memory manager and its monitor take a reader,
// so tests can stand in any machine.
//
// Errors: none; an unreadable file or a missing line reads as 0 bytes, and
// "MemFree" stands in for a missing "MemAvailable" (kernels before 3.14).
// Threads: any.

#include <cstdint>
#include <functional>
#include <string_view>

namespace tolvane::memory {

struct SystemMemory {
    std::uint64_t total_bytes = 0;
    std::uint64_t available_bytes = 0;
};

using SystemMemoryReader = std::function<SystemMemory()>;

// The figures of a /proc/meminfo text; a kB figure too large for bytes saturates.
SystemMemory parse_meminfo(std::string_view text);

// Reads /proc/meminfo afresh.
SystemMemory read_system_memory();

// Whole GiB and whole MiB, the remainders dropped.
constexpr std::uint64_t whole_gib(std::uint64_t bytes) {
    return bytes >> 30;
}
constexpr std::uint64_t whole_mib(std::uint64_t bytes) {
    return bytes >> 20;
}

}  // namespace tolvane::memory
