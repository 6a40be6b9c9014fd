#pragma once
// The models a chat host has installed and the ones it holds on the graphics
// card, whose sum is its tenant share of the card (gpu_card.hpp): loading and
// dropping a model changes what the card reports to an image server on it.
//
// A stock host drops a model it is told to unload; a model-swapping host puts
// it to sleep, where it keeps a small share of the card and stays listed with
// its lifecycle word. Models stay resident until they are unloaded: nothing
// expires on its own.
//
// Threads: any; every member takes the lock. `clock` must outlive it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"
#include "shared/gpu_card.hpp"

namespace tolvane::standins::chat_host {

enum class Dialect { Stock, ModelSwapping };

inline constexpr std::uint64_t MIB = 1024ull * 1024;

struct InstalledModel {
    std::string name;
    std::uint64_t size_bytes = 0;    // the file; what a stock host holds once it is loaded
    std::uint64_t wake_bytes = 0;    // model-swapping: what it claims once serving; 0: its size
    std::uint64_t asleep_bytes = 0;  // model-swapping: what it keeps on the card while asleep
};

// "writer:8b" and "sketch:3b", both small enough to sit beside the image
// server's models on the default card when awake.
std::vector<InstalledModel> default_installed_models();

struct ResidentModel {
    std::string name;
    std::uint64_t vram_bytes = 0;
    // The lifecycle word ("awake", "asleep", ...); only a model-swapping host sends it.
    std::optional<std::string> state;
    // Requests in progress on it; only a model-swapping host sends it.
    std::uint64_t in_flight = 0;
    Clock::WallTime expires_at{};
};

// How long a loaded model says it will stay: the dialect's default keep-alive.
inline constexpr std::chrono::minutes KEEP_ALIVE{5};

class ChatModels {
public:
    ChatModels(Dialect dialect, std::vector<InstalledModel> installed,
               std::shared_ptr<GpuCard> card, const Clock& clock);
    ChatModels(const ChatModels&) = delete;
    ChatModels& operator=(const ChatModels&) = delete;

    Dialect dialect() const { return m_dialect; }
    const std::vector<InstalledModel>& installed() const { return m_installed; }
    const InstalledModel* find_installed(std::string_view name) const;
    // In the order the models were first put on the card.
    std::vector<ResidentModel> resident() const;

    // Puts an installed model on the card, awake on a model-swapping host.
    // Errors: false when no installed model has that name.
    bool load(std::string_view name);
    // Model-swapping: the installed model stays listed "asleep" with its asleep share.
    // Errors: false when no installed model has that name.
    bool put_to_sleep(std::string_view name);
    // Puts `model` on the card exactly as given (any name, word, share or
    // in-flight count), replacing a resident model of the same name.
    void place(ResidentModel model);
    // Errors: false when no resident model has that name.
    bool set_in_flight(std::string_view name, std::uint64_t count);
    // What the unload request does: a stock host drops the model, a
    // model-swapping host puts an installed one to sleep. Unloading a model
    // that is installed but not resident changes nothing and succeeds.
    // Errors: false when the model is neither installed nor resident.
    bool unload(std::string_view name);
    // The host went away: nothing of it stays on the card.
    void drop_all();

private:
    void place_locked(ResidentModel model);
    void publish_share_locked();

    const Dialect m_dialect;
    const std::vector<InstalledModel> m_installed;
    const std::shared_ptr<GpuCard> m_card;
    const std::size_t m_tenant;
    const Clock& m_clock;
    mutable std::mutex m_mutex;
    std::vector<ResidentModel> m_resident;
};

}  // namespace tolvane::standins::chat_host
