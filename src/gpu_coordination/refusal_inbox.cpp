/*
 * Files each refusal with the instant it was recorded and gives it out at most once. A take moves
 * the record out and empties the slot before checking its age, so an expired record is gone as
 * well.
 */
#include "gpu_coordination/refusal_inbox.hpp"

#include <utility>

namespace tolvane::gpu_coordination {
namespace {

// Exactly 60 s still counts as fresh, and so does a `now` earlier than the recording.
bool fresh(Clock::Instant recorded, Clock::Instant now) {
    return now - recorded <= REFUSAL_TTL;
}

}  // namespace

void RenderRefusalInbox::record(RenderRefusalInfo info, Clock::Instant now) {
    const std::lock_guard guard(m_mutex);
    // Copied before `info` is moved; a null kind is a valid map key of its own.
    std::optional<std::string> kind = info.kind;
    m_slots.insert_or_assign(std::move(kind), Recorded{std::move(info), now});
}

std::optional<RenderRefusalInfo> RenderRefusalInbox::take(const std::optional<std::string>& kind,
                                                          Clock::Instant now) {
    const std::lock_guard guard(m_mutex);
    auto found = m_slots.find(kind);
    if (found == m_slots.end()) return std::nullopt;
    Recorded recorded = std::move(found->second);
    m_slots.erase(found);
    if (!fresh(recorded.at, now)) return std::nullopt;
    return std::move(recorded.info);
}

void ChatRefusalSlot::record(ChatRefusalInfo info, Clock::Instant now) {
    const std::lock_guard guard(m_mutex);
    m_slot = Recorded{std::move(info), now};
}

std::optional<ChatRefusalInfo> ChatRefusalSlot::take(std::string_view provider_id,
                                                     Clock::Instant now) {
    const std::lock_guard guard(m_mutex);
    if (!m_slot || m_slot->info.provider_id != provider_id) return std::nullopt;
    Recorded recorded = std::move(*m_slot);
    // Moving from the optional's value leaves it engaged, so without the reset the next take could
    // match a moved-from record.
    m_slot.reset();
    if (!fresh(recorded.at, now)) return std::nullopt;
    return std::move(recorded.info);
}

}  // namespace tolvane::gpu_coordination
