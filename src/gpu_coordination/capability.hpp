#pragma once
// What a probe learned about a chat endpoint, and how much of coordination
// that allows. A record is fresh for 300 s after its probe started (exactly
// 300 s is still fresh); a stale or unreachable record has tier `unknown`,
// and no coordination action (unloading the chat model, evicting for a
// render, trusting a status reading) may fire on `unknown`.
//
// Pure; any thread.

#include <chrono>
#include <optional>
#include <string>

#include "gpu_coordination/ollama_answers.hpp"
#include "gpu_coordination/records.hpp"
#include "infra/clock.hpp"

namespace tolvane::gpu_coordination {

inline constexpr std::chrono::seconds CAPABILITY_FRESHNESS{300};

struct BackendCapabilities {
    BackendKind kind = BackendKind::Unreachable;
    bool has_status = false;
    bool has_unload = false;
    // What the Ollama dialect reported, trimmed.
    std::optional<std::string> version;
    // The root the probe was given, trailing slashes kept.
    std::optional<std::string> management_root;
    // Of the management root (Ollama dialect) or of the base address.
    std::optional<std::string> host_key;
    // Why the probe failed; none on success.
    std::optional<std::string> error;
    // When the probe that produced the record started.
    Clock::Instant probed_at;
    // Empty but for the Ollama dialect, and when its catalogue could not be read.
    WakeSizeCatalogue wake_sizes;

    // Nothing usable answered: both flags false, nothing known.
    static BackendCapabilities unreachable(std::optional<std::string> error, Clock::Instant now);

    bool is_fresh(Clock::Instant now) const { return now - probed_at <= CAPABILITY_FRESHNESS; }
    // `unknown` when stale or unreachable, else `full`, `status_only` or `none` by the flags.
    CapabilityTier tier(Clock::Instant now) const;
};

// The interface's badge for a probed provider, as of `now`.
BackendCapabilitiesPublic public_view(std::string provider_id, const BackendCapabilities& record,
                                      Clock::Instant now);
// The badge of a provider that is not opted in, or of a hosted kind: nothing
// was asked, so nothing is known.
BackendCapabilitiesPublic uncoordinated_view(std::string provider_id);

}  // namespace tolvane::gpu_coordination
