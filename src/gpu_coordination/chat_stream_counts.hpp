#pragma once
// How many chat replies this application is streaming through each provider
// right now. The chat send counts its streams here; an unload of the chat
// model reads the count and refuses while a reply is streaming, since
// dropping the model would cut that reply off. Counts are unsigned 32-bit and
// saturate at both ends; a provider at 0 has no entry.
//
// Errors: none. Threads: any; the lock is an inner lock (lock_order.hpp),
// held for one map operation.

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace tolvane::gpu_coordination {

class ChatStreamCounts {
public:
    void begin(std::string_view provider_id);
    void end(std::string_view provider_id);
    // 0 when the provider has no entry.
    std::uint32_t active(std::string_view provider_id) const;

private:
    mutable std::shared_mutex m_mutex;
    std::map<std::string, std::uint32_t, std::less<>> m_counts;
};

}  // namespace tolvane::gpu_coordination
