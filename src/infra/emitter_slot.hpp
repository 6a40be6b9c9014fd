#pragma once
// The one event sink a module sends through: installed by the set-up hook
// (or a test) while senders may be emitting on other threads. The sink is
// copied out under the lock and called without it, so an emit may take as
// long as the sink needs.
//
// emit answers the sink's own result, or "no event emitter installed" when
// none is. Installing an empty function removes the sink.
// Threads: any.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "infra/result.hpp"

namespace tolvane {

template <typename Record>
class EmitterSlot {
public:
    using Emitter = std::function<TextResult<void>(const Record&)>;

    void install(Emitter emitter) {
        auto shared = emitter ? std::make_shared<const Emitter>(std::move(emitter)) : nullptr;
        const std::lock_guard lock(m_mutex);
        m_emitter = std::move(shared);
    }

    TextResult<void> emit(const Record& record) const {
        std::shared_ptr<const Emitter> emitter;
        {
            const std::lock_guard lock(m_mutex);
            emitter = m_emitter;
        }
        if (!emitter) return std::unexpected<std::string>("no event emitter installed");
        return (*emitter)(record);
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Emitter> m_emitter;
};

}  // namespace tolvane
