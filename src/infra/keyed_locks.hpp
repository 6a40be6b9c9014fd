#pragma once
// One mutex per key, made when a first caller asks for the key and dropped
// when its last holder or waiter lets go, so a lock costs nothing for keys
// nobody uses.
//
// Threads: any; lock blocks while another caller holds the same key, never
// for other keys. A Held must not outlive its KeyedLocks.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tolvane {

class KeyedLocks {
public:
    class Held {
    public:
        Held(KeyedLocks& owner, std::string key, std::shared_ptr<std::mutex> mutex);
        Held(Held&&) noexcept = default;
        Held& operator=(Held&&) = delete;
        ~Held();

    private:
        KeyedLocks* m_owner;
        std::string m_key;
        std::shared_ptr<std::mutex> m_mutex;
        std::unique_lock<std::mutex> m_lock;
    };

    // Waits until no other caller holds the key.
    Held lock(std::string key);

    // How many callers hold or wait for the key (tests watch a waiter arrive).
    std::size_t users(std::string_view key) const;

private:
    struct Entry {
        std::shared_ptr<std::mutex> mutex;
        std::size_t users = 0;
    };
    void release(const std::string& key);

    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_entries;
};

}  // namespace tolvane
