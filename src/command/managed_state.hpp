#pragma once
// Managed state: one shared value per type, registered by the set-up hook and
// injected into the command bodies that take it (never decoded from the
// interface).
//
// Threads: fill before the first command; afterwards only read (any thread).

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace tolvane::command {

class ManagedState {
public:
    // Registers `value` under T; a second value for T replaces nothing and answers false.
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        return m_values.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    // The value registered under T, or nullptr.
    template <class T>
    T* get() const {
        auto it = m_values.find(std::type_index(typeid(T)));
        return it == m_values.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

}  // namespace tolvane::command
