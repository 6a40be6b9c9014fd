#pragma once
// The interface's probe of one stored chat provider: a provider that is not
// coordinated (not opted in, or of a hosted kind) gets the badge of nothing
// known, with no request sent and nothing stored; any other is probed afresh,
// whether or not it is enabled, and its record replaces the registry's entry
// once the probe has finished (of two overlapping probes, the later finish
// wins). An endpoint that does not answer is a record of kind `unreachable`,
// not an error.
//
// Errors: the provider source's text, or PROVIDER_NOT_FOUND.
// Threads: any; blocks for the probe (at most two overall limits).

#include <string_view>

#include "gpu_coordination/capability_registry.hpp"
#include "gpu_coordination/probe.hpp"
#include "gpu_coordination/provider_lookup.hpp"

namespace tolvane::gpu_coordination {

TextResult<BackendCapabilitiesPublic> probe_provider(CapabilityRegistry& registry,
                                                     const ProviderSource& providers,
                                                     std::string_view provider_id,
                                                     const Clock& clock,
                                                     ClientLimits limits = PROBE_LIMITS);

}  // namespace tolvane::gpu_coordination
