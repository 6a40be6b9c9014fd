#include "infra/keyed_queues.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <tuple>

namespace tolvane {
namespace {

bool holds(std::string_view outer, std::string_view inner) {
    return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

bool overlap(const std::vector<std::string>& keys, std::string_view key) {
    return std::ranges::any_of(
        keys, [key](const std::string& mine) { return holds(mine, key) || holds(key, mine); });
}

// Calls `visit` with the last work of each key above `key`, of `key` itself
// and of each key below it: the works a work posted now under `key` meets.
// The earlier works of any one key end before its last one, so waiting for
// the last waits for them all.
template <class Keys, class Visit>
void for_each_last_met(const Keys& keys, std::string_view key, Visit visit) {
    for (std::size_t slash = key.find('/'); slash != std::string_view::npos;
         slash = key.find('/', slash + 1)) {
        const auto above = keys.find(key.substr(0, slash));
        if (above != keys.end() && above->second.last != nullptr) visit(above->second.last);
    }
    const auto own = keys.find(key);
    if (own == keys.end()) return;
    std::vector<const typename Keys::mapped_type*> unvisited{&own->second};
    while (!unvisited.empty()) {
        const auto* node = unvisited.back();
        unvisited.pop_back();
        if (node->last != nullptr) visit(node->last);
        for (const std::string_view below : node->below)
            unvisited.push_back(&keys.find(below)->second);
    }
}

// Makes `key` the one of `entry`, the last posted under it, linked under the
// keys above it.
template <class Keys, class Entry>
void hold_key(Keys& keys, std::string_view key, Entry* entry) {
    auto [node, made] = keys.try_emplace(std::string(key));
    node->second.last = entry;
    while (made) {
        const std::size_t slash = node->first.rfind('/');
        if (slash == std::string::npos) return;
        const std::string_view below = node->first;
        std::tie(node, made) = keys.try_emplace(std::string(below.substr(0, slash)));
        node->second.below.insert(below);
    }
}

// Lets `key` go once `entry`, its last work, has ended; a key that then holds
// no work and lies above none is forgotten, and so on upwards.
template <class Keys, class Entry>
void release_key(Keys& keys, std::string_view key, const Entry* entry) {
    auto node = keys.find(key);
    if (node == keys.end() || node->second.last != entry) return;
    node->second.last = nullptr;
    while (node->second.last == nullptr && node->second.below.empty()) {
        const std::size_t slash = node->first.rfind('/');
        if (slash == std::string::npos) {
            keys.erase(node);
            return;
        }
        const auto above = keys.find(std::string_view(node->first).substr(0, slash));
        above->second.below.erase(node->first);
        keys.erase(node);
        node = above;
    }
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
        const auto mine = lanes->entries.find(m_id);
        if (mine == lanes->entries.end()) return;
        Entry& entry = mine->second;
        for (const std::string& key : entry.keys) release_key(lanes->keys, key, &entry);
        // Only the works that met this one can have become free.
        for (Entry* later : entry.met) {
            if (--later->waiting_for == 0) starts.push_back(std::exchange(later->start, nullptr));
        }
        lanes->entries.erase(mine);
    }
    for (auto& start : starts) start();
}

void KeyedQueues::enqueue(std::uint64_t id, std::vector<std::string> keys,
                          std::function<void()> start) {
    {
        std::lock_guard lock(m_lanes->mutex);
        Entry& entry =
            m_lanes->entries.try_emplace(id, Entry{.keys = std::move(keys)}).first->second;
        for (const std::string& key : entry.keys) {
            for_each_last_met(m_lanes->keys, key, [&entry](Entry* earlier) {
                // Met under another of its keys already.
                if (!earlier->met.empty() && earlier->met.back() == &entry) return;
                earlier->met.push_back(&entry);
                ++entry.waiting_for;
            });
        }
        for (const std::string& key : entry.keys) hold_key(m_lanes->keys, key, &entry);
        if (entry.waiting_for > 0) {
            entry.start = std::move(start);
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
        m_lanes->entries, [key](const auto& entry) { return overlap(entry.second.keys, key); }));
}

}  // namespace tolvane
