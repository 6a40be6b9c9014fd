/*
 * Hands out scripted faults from one queue per route, keyed by method and path. A queue that runs
 * empty is erased, so take can read the front of whichever queue it finds.
 */
#include "shared/fault_script.hpp"

namespace tolvane::standins {

void FaultScript::set(std::string method, std::string path, Fault fault) {
    std::lock_guard lock(m_mutex);
    m_faults[{std::move(method), std::move(path)}] = {std::move(fault)};
}

void FaultScript::queue(std::string method, std::string path, Fault fault) {
    std::lock_guard lock(m_mutex);
    m_faults[{std::move(method), std::move(path)}].push_back(std::move(fault));
}

std::optional<Fault> FaultScript::take(const std::string& method, const std::string& path) {
    std::lock_guard lock(m_mutex);
    auto found = m_faults.find({method, path});
    if (found == m_faults.end()) return std::nullopt;
    std::deque<Fault>& waiting = found->second;
    // Copied before the count drops: with count 2, the first call returns 2 and leaves 1, and the
    // second returns 1 and removes the fault.
    Fault fault = waiting.front();
    if (waiting.front().count && --*waiting.front().count <= 0) waiting.pop_front();
    if (waiting.empty()) m_faults.erase(found);
    return fault;
}

void FaultScript::clear() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

}  // namespace tolvane::standins
