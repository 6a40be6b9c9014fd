/*
 * Keeps the list of models resident on a simulated graphics card and reports their total size to
 * it. The loading, sleeping and placing methods all go through place_locked, which adds or
 * replaces an entry by name. Every change to a model's bytes ends in publish_share_locked under
 * the same lock, so the card's figure follows the list. Functions ending in _locked expect the
 * caller to hold m_mutex.
 */
#include "chat_host/chat_models.hpp"

#include <algorithm>

namespace tolvane::standins::chat_host {

std::vector<InstalledModel> default_installed_models() {
    return {{"writer:8b", 4608 * MIB, 12 * GIB, 2800 * MIB},
            {"sketch:3b", 2 * GIB, 6 * GIB, 1 * GIB}};
}

// The tenant is requested from the m_card member, as the parameter has been moved from by then;
// m_card must therefore stay declared before m_tenant.
ChatModels::ChatModels(Dialect dialect, std::vector<InstalledModel> installed,
                       std::shared_ptr<GpuCard> card, const Clock& clock)
    : m_dialect(dialect),
      m_installed(std::move(installed)),
      m_card(std::move(card)),
      m_tenant(m_card->add_tenant()),
      m_clock(clock) {}

// The pointer leads into m_installed, so it is valid only while that vector is left unchanged. No
// lock is taken, and callers look up before locking.
const InstalledModel* ChatModels::find_installed(std::string_view name) const {
    auto found = std::ranges::find(m_installed, name, &InstalledModel::name);
    return found == m_installed.end() ? nullptr : &*found;
}

std::vector<ResidentModel> ChatModels::resident() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can go through it while other threads change the list.
    return m_resident;
}

bool ChatModels::load(std::string_view name) {
    const InstalledModel* model = find_installed(name);
    if (model == nullptr) return false;
    std::lock_guard lock(m_mutex);
    if (m_dialect == Dialect::Stock) {
        place_locked({model->name, model->size_bytes, std::nullopt, 0, {}});
    } else {
        // A wake size of 0 means none was given, and the installed size stands in for it.
        const std::uint64_t awake = model->wake_bytes != 0 ? model->wake_bytes : model->size_bytes;
        place_locked({model->name, awake, "awake", 0, {}});
    }
    return true;
}

bool ChatModels::put_to_sleep(std::string_view name) {
    const InstalledModel* model = find_installed(name);
    if (model == nullptr) return false;
    std::lock_guard lock(m_mutex);
    // Works in either dialect and for a model that was not resident, which then appears asleep.
    place_locked({model->name, model->asleep_bytes, "asleep", 0, {}});
    return true;
}

void ChatModels::place(ResidentModel model) {
    std::lock_guard lock(m_mutex);
    place_locked(std::move(model));
}

bool ChatModels::set_in_flight(std::string_view name, std::uint64_t count) {
    std::lock_guard lock(m_mutex);
    auto found = std::ranges::find(m_resident, name, &ResidentModel::name);
    if (found == m_resident.end()) return false;
    // Nothing is published, as the count does not alter the bytes held.
    found->in_flight = count;
    return true;
}

bool ChatModels::unload(std::string_view name) {
    const InstalledModel* installed = find_installed(name);
    std::lock_guard lock(m_mutex);
    auto found = std::ranges::find(m_resident, name, &ResidentModel::name);
    // An installed model that is not resident counts as unloaded already; only a name unknown to
    // both lists fails.
    if (found == m_resident.end()) return installed != nullptr;
    if (m_dialect == Dialect::ModelSwapping && installed != nullptr) {
        // The entry stays resident at its asleep size. A model put there by place() without being
        // installed has no such size and is removed instead.
        place_locked({installed->name, installed->asleep_bytes, "asleep", 0, {}});
    } else {
        m_resident.erase(found);
        publish_share_locked();
    }
    return true;
}

void ChatModels::drop_all() {
    std::lock_guard lock(m_mutex);
    m_resident.clear();
    publish_share_locked();
}

void ChatModels::place_locked(ResidentModel model) {
    // A default-constructed time means no expiry was given. load() passes one each time, so
    // loading a resident model again renews its expiry.
    if (model.expires_at == Clock::WallTime{}) model.expires_at = m_clock.now() + KEEP_ALIVE;
    auto found = std::ranges::find(m_resident, model.name, &ResidentModel::name);
    if (found == m_resident.end()) {
        m_resident.push_back(std::move(model));
    } else {
        *found = std::move(model);
    }
    publish_share_locked();
}

void ChatModels::publish_share_locked() {
    // Summed afresh each time, so a replaced entry needs no correction: 6 GiB and 2 GiB publish 8,
    // and 3 once the first shrinks to 1.
    std::uint64_t share = 0;
    for (const ResidentModel& model : m_resident) share += model.vram_bytes;
    m_card->set_tenant_bytes(m_tenant, share);
}

}  // namespace tolvane::standins::chat_host
