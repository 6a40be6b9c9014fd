#pragma once
// Managed state: one shared value per type, registered once at set-up and
// looked up by type wherever a command body or a shell facility needs it
// (never decoded from the interface).
//
// Errors: manage() answers false and keeps the first value when the type is
// already managed; get() and shared() answer null for a type never managed.
// Threads: safe from any thread; the values themselves guard their own data.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tolvane {

class ManagedState {
public:
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        std::lock_guard lock(m_mutex);
        return m_values.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    // The value registered under T, or nullptr.
    template <class T>
    T* get() const {
        return shared<T>().get();
    }

    // The same, shared, for a caller that keeps it beyond the call.
    template <class T>
    std::shared_ptr<T> shared() const {
        std::lock_guard lock(m_mutex);
        auto found = m_values.find(std::type_index(typeid(T)));
        if (found == m_values.end()) return nullptr;
        return std::static_pointer_cast<T>(found->second);
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace tolvane
