/*
 * Answers fixed questions about a service from its id, and for two of them the RAM tier as well,
 * by switches and comparisons alone. No state is kept, so the order of calls has no effect on the
 * answers. The two switches carry no default, which lets a compiler's switch warning point at an
 * enumerator that was added without a case.
 */
#include "memory/service_registry.hpp"

namespace tolvane::memory {

std::string_view display_name(ServiceId service) {
    switch (service) {
        case ServiceId::Llm:
            return "llm";
        case ServiceId::Embedding:
            return "embedding";
        case ServiceId::TtsZarozav:
            return "tts_zarozav";
        case ServiceId::TtsCodec:
            return "tts_codec";
        case ServiceId::TtsCodecMlx:
            return "tts_codec_mlx";
        case ServiceId::ImageGenFlux:
            return "imagegen_flux";
        case ServiceId::RemoteChat:
            return "remote_chat";
        case ServiceId::RemoteComfy:
            return "remote_comfy";
    }
    // Reached only by a value outside the listed enumerators, such as a cast integer; it then
    // reads as "llm".
    return "llm";
}

// Light is the listed exception and Heavy the fallback, so the remote services and any service
// added later count as Heavy until named here.
ServiceWeight weight(ServiceId service) {
    return service == ServiceId::Embedding || service == ServiceId::TtsZarozav
               ? ServiceWeight::Light
               : ServiceWeight::Heavy;
}

ServiceBudget budget(ServiceId service) {
    switch (service) {
        case ServiceId::Llm:
            return {3000, 6, 8};
        case ServiceId::Embedding:
            return {2500, 6, 8};
        case ServiceId::TtsZarozav:
            return {400, 4, 6};
        case ServiceId::TtsCodec:
        case ServiceId::TtsCodecMlx:
            return {1500, 8, 12};
        case ServiceId::ImageGenFlux:
            return {4000, 12, 16};
        // Remote services get a value-initialised budget, the same answer as an id outside the
        // enum.
        case ServiceId::RemoteChat:
        case ServiceId::RemoteComfy:
            return {};
    }
    return {};
}

bool allowed_on(ServiceId service, RamTier tier) {
    const bool needs_more = service == ServiceId::TtsCodec || service == ServiceId::TtsCodecMlx ||
                            service == ServiceId::ImageGenFlux;
    return !(needs_more && tier == RamTier::Constrained);
}

bool warned_on(ServiceId service, RamTier tier) {
    return service == ServiceId::ImageGenFlux && tier == RamTier::Standard;
}

bool is_remote(ServiceId service) {
    return service == ServiceId::RemoteChat || service == ServiceId::RemoteComfy;
}

}  // namespace tolvane::memory
