/*
 * Drives the manager's memory-pressure check from a timed loop on its own thread. Each pass feeds
 * a fresh RAM reading to the manager, lets it unload, and sends the resulting snapshot to the
 * shell. The thread handle cancels the loop's token and joins on destruction.
 */
#include "memory/monitor.hpp"

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "memory/service_registry.hpp"

namespace tolvane::memory {
namespace {

constexpr std::string_view TARGET = "memory";
// Together with the first pass this logs passes 1, 6, 12, 18 and so on.
constexpr std::uint64_t LOG_EVERY_POLLS = 6;

}  // namespace

MemoryMonitor::MemoryMonitor(ShellHandle shell, std::shared_ptr<MemoryManager> manager,
                             SystemMemoryReader memory)
    : m_shell(std::move(shell)), m_manager(std::move(manager)), m_memory(std::move(memory)) {}

void MemoryMonitor::tick() {
    const std::uint64_t available_mb = whole_mib(m_memory().available_bytes);
    // The order matters: pressure_unload judges by the stored figure, so it must be recorded
    // first, and the snapshot comes last so that it shows what the unload changed.
    m_manager->record_available_ram(available_mb);
    m_manager->pressure_unload();
    const MemorySnapshot snapshot = m_manager->snapshot();
    if (m_shell) (void)m_shell(SNAPSHOT_EVENT, json::to_text(snapshot));
    ++m_polls;
    if (m_polls == 1 || m_polls % LOG_EVERY_POLLS == 0) {
        const std::string_view active_heavy = snapshot.active_heavy_service
                                                  ? display_name(*snapshot.active_heavy_service)
                                                  : std::string_view("none");
        log::write(log::Level::Info, TARGET, "monitor poll",
                   {{"available_mb", available_mb},
                    {"active_heavy", active_heavy},
                    {"mlx_active_mb", snapshot.mlx_active_mb},
                    {"mlx_cache_mb", snapshot.mlx_cache_mb}});
    }
}

void MemoryMonitor::run(const CancellationToken& stop) {
    const WaitableClock& clock = m_manager->clock();
    Clock::Instant next = clock.monotonic_now();
    while (stop.wait_until(next, clock) == WaitEnd::Elapsed) {
        tick();
        // Advancing the due time, not the current time, keeps the schedule from drifting. If the
        // pass due at 5 s ends at 12 s, the one due at 10 s follows at once and the next is due at
        // 15 s.
        next += MONITOR_PERIOD;
    }
}

MonitorThread::MonitorThread(std::shared_ptr<MemoryMonitor> monitor)
    : m_thread([monitor = std::move(monitor), stop = m_stop] { monitor->run(stop); }) {}

MonitorThread::~MonitorThread() {
    // Cancelling must come before the join, or the loop would never end and the join would block
    // forever.
    m_stop.cancel();
    m_thread.join();
}

std::shared_ptr<MonitorThread> start_memory_monitor(ShellHandle shell,
                                                    std::shared_ptr<MemoryManager> manager) {
    return std::make_shared<MonitorThread>(
        std::make_shared<MemoryMonitor>(std::move(shell), std::move(manager)));
}

}  // namespace tolvane::memory
