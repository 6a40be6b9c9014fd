#pragma once
// The memory-pressure monitor: every 5 s, for the life of the application,
// it measures the available RAM, stores it in the manager, unloads the local
// pool's idle heavy service when less than 2048 MiB are available, and sends
// a fresh snapshot as "memory:snapshot". Its first pass runs at once. It logs
// "monitor poll" on the first pass and then every sixth (every 30 s).
//
// Errors: none; a failed emission is dropped. Threads: one pass at a time,
// on the monitor's own thread; it holds no lock while it sleeps.

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "infra/cancellation_token.hpp"
#include "memory/manager.hpp"
#include "memory/shell_events.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::memory {

inline constexpr std::chrono::seconds MONITOR_PERIOD{5};

class MemoryMonitor {
public:
    MemoryMonitor(ShellHandle shell, std::shared_ptr<MemoryManager> manager,
                  SystemMemoryReader memory = read_system_memory);

    // One pass: measure, store, pressure check, snapshot event, log line.
    void tick();
    // Ticks every MONITOR_PERIOD on the manager's clock until `stop` is cancelled.
    void run(const CancellationToken& stop);

private:
    ShellHandle m_shell;
    std::shared_ptr<MemoryManager> m_manager;
    SystemMemoryReader m_memory;
    std::uint64_t m_polls = 0;
};

// The monitor on a thread of its own, for as long as this handle lives: the
// application keeps it until the process ends; destroying it stops the loop
// and waits for the pass in progress, so no pass outlives its owner.
class MonitorThread {
public:
    explicit MonitorThread(std::shared_ptr<MemoryMonitor> monitor);
    ~MonitorThread();
    MonitorThread(const MonitorThread&) = delete;
    MonitorThread& operator=(const MonitorThread&) = delete;

private:
    CancellationToken m_stop;
    std::thread m_thread;
};

std::shared_ptr<MonitorThread> start_memory_monitor(ShellHandle shell,
                                                    std::shared_ptr<MemoryManager> manager);

}  // namespace tolvane::memory
