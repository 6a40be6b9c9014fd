#pragma once
// What the published pools say about one chat model on one host, as the
// chat side's admission asks it: the card's free and total VRAM, whether a
// ComfyUI instance shares the card, how much the model claims once awake,
// and whether it is resident now. Nothing known is absent, never 0 or no.
//
// Pure; any thread. Works on a copy of the pools (as remote_pools lists them).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "gpu_coordination/model_state_word.hpp"
#include "gpu_coordination/records.hpp"

namespace tolvane::gpu_coordination {

struct ChatPoolReading {
    std::optional<std::uint64_t> vram_free_mb;
    std::optional<std::uint64_t> vram_total_mb;
    std::optional<std::uint64_t> wake_vram_mb;
    bool comfy_on_host = false;
    std::optional<Residency> residency;

    friend bool operator==(const ChatPoolReading&, const ChatPoolReading&) = default;
};

// The first pool keyed `host_key` (a stale one reads as nothing known); in
// it the first Ollama-dialect backend whose base address is `base_url` byte
// for byte; on it the first listed model matching `model` (text_equals).
// Residency is read only from an idle or loaded backend: no matching model is
// no, one without a state word is yes (stock servers list only resident
// models), else its word decides. The wake size is read whatever the status.
ChatPoolReading read_chat_pool(const std::vector<RemotePoolInfo>& pools, std::string_view host_key,
                               std::string_view base_url, std::string_view model);

}  // namespace tolvane::gpu_coordination
