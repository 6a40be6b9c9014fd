#pragma once
// The take-once inboxes behind `gpu_take_render_refusal` and
// `gpu_take_chat_refusal`. The refused call already answers with the typed
// record (its failure of the kind "refused" carries it), and the web
// interface reads it there; an inbox keeps the same record for a caller that
// holds only the refused call's sentence. A record asked for more than 60 s
// after it was made is discarded instead of returned: by then it no longer
// describes what the user just saw. Nothing expires by time alone, and a
// newer refusal of the same slot replaces an uncollected one.
//
// Errors: none; a take that finds nothing answers none, which means the
// failure was not a coordination refusal (the common case).
// Threads: any; each inbox has its own lock, held for one operation.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "gpu_coordination/records.hpp"
#include "infra/clock.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds REFUSAL_TTL{60};

// One slot per render kind (none for a still, "video" for a clip), so that
// the stills surface and the video screen never read or overwrite each
// other's refusals.
class RenderRefusalInbox {
public:
    // Replaces whatever the record's kind held.
    void record(RenderRefusalInfo info, Clock::Instant now);
    // Empties `kind`'s slot; its record when it is at most 60 s old at `now`.
    std::optional<RenderRefusalInfo> take(const std::optional<std::string>& kind,
                                          Clock::Instant now);

private:
    struct Recorded {
        RenderRefusalInfo info;
        Clock::Instant at;
    };
    std::mutex m_mutex;
    std::map<std::optional<std::string>, Recorded> m_slots;
};

// One slot for every provider: a refusal for one provider replaces an
// uncollected one for another, and a take for another provider leaves the
// record in place for its own.
class ChatRefusalSlot {
public:
    void record(ChatRefusalInfo info, Clock::Instant now);
    // The record about `provider_id`, emptying the slot; none when the slot
    // holds nothing about it, or a record older than 60 s (then discarded).
    std::optional<ChatRefusalInfo> take(std::string_view provider_id, Clock::Instant now);

private:
    struct Recorded {
        ChatRefusalInfo info;
        Clock::Instant at;
    };
    std::mutex m_mutex;
    std::optional<Recorded> m_slot;
};

}  // namespace tolvane::gpu_coordination
