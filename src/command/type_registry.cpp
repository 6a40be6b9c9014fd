/*
 * Keeps definitions in a map ordered by key, where an empty optional marks a type still being
 * described. A key is reserved before it is completed, and lookups and listings pass over
 * placeholders.
 */
#include "command/type_registry.hpp"

#include <cassert>
#include <utility>

namespace tolvane::command {

bool TypeRegistry::reserve(TypeKey key) {
    // An existing entry is left untouched, so reserving again never clears a finished definition.
    return m_entries.try_emplace(key).second;
}

void TypeRegistry::complete(TypeDefinition definition) {
    auto it = m_entries.find(definition.key());
    assert(it != m_entries.end() && !it->second && "complete() without reserve()");
    it->second.emplace(std::move(definition));
}

const TypeDefinition* TypeRegistry::find(TypeKey key) const {
    auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->second) return nullptr;
    return &*it->second;
}

std::vector<const TypeDefinition*> TypeRegistry::definitions() const {
    // These point into map nodes, which later insertions do not move.
    std::vector<const TypeDefinition*> out;
    out.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) {
        if (entry) out.push_back(&*entry);
    }
    return out;
}

}  // namespace tolvane::command
