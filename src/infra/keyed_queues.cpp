#include "infra/keyed_queues.hpp"

#include <algorithm>
#include <future>
#include <memory>

namespace tolvane {
namespace {

bool holds(std::string_view outer, std::string_view inner) {
    return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

bool overlap(const std::vector<std::string>& keys, std::string_view key) {
    return std::ranges::any_of(
        keys, [key](const std::string& mine) { return holds(mine, key) || holds(key, mine); });
}

template <class Entries, class It>
bool first_of_its_keys(Entries& entries, It entry) {
    return std::none_of(entries.begin(), entry, [&](const auto& earlier) {
        return std::ranges::any_of(
            entry->keys, [&](const std::string& key) { return overlap(earlier.keys, key); });
    });
}

}  // namespace

KeyedQueues::Turn::Turn(const std::shared_ptr<Lanes>& lanes)
    : m_lanes(lanes), m_id(lanes->next_id.fetch_add(1)) {}

// The next works start outside the lock: a work its executor drops passes its
// turn on at once, which takes the lock again.
KeyedQueues::Turn::~Turn() {
    const auto lanes = m_lanes.lock();
    if (!lanes) return;
    std::vector<std::function<void()>> starts;
    {
        std::lock_guard lock(lanes->mutex);
        auto& entries = lanes->entries;
        const auto mine =
            std::ranges::find_if(entries, [this](const Entry& entry) { return entry.id == m_id; });
        if (mine == entries.end()) return;
        entries.erase(mine);
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (entry->start && first_of_its_keys(entries, entry)) {
                starts.push_back(std::exchange(entry->start, nullptr));
            }
        }
    }
    for (auto& start : starts) start();
}

void KeyedQueues::enqueue(std::uint64_t id, std::vector<std::string> keys,
                          std::function<void()> start) {
    {
        std::lock_guard lock(m_lanes->mutex);
        auto& entries = m_lanes->entries;
        entries.push_back({id, std::move(keys), nullptr});
        const auto entry = std::prev(entries.end());
        if (!first_of_its_keys(entries, entry)) {
            entry->start = std::move(start);
            return;
        }
    }
    start();
}

std::unique_ptr<KeyedQueues::Turn> KeyedQueues::wait_turn(std::vector<std::string> keys) {
    auto turn = std::make_unique<Turn>(m_lanes);
    // Shared with the start, which may still be returning from set_value when this returns.
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> reaching = reached->get_future();
    enqueue(turn->m_id, std::move(keys), [reached] { reached->set_value(); });
    reaching.wait();
    return turn;
}

std::size_t KeyedQueues::pending(std::string_view key) const {
    std::lock_guard lock(m_lanes->mutex);
    return static_cast<std::size_t>(std::ranges::count_if(
        m_lanes->entries, [key](const Entry& entry) { return overlap(entry.keys, key); }));
}

}  // namespace tolvane
