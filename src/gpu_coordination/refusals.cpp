/*
 * Turns a refusal verdict into the user's sentence, a log line and the typed record. Render
 * refusals are dispatched on the variant held in `detail`, with the host taken from the
 * surrounding struct. The record builders call the message functions themselves, so a record's
 * text is the same sentence those functions return. Nothing is stored between calls.
 */
#include "gpu_coordination/refusals.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "infra/overloaded.hpp"

namespace tolvane::gpu_coordination {
namespace {

// Whole MB as GB with one decimal, rounded to nearest with ties to even.
std::string gigabytes(std::uint64_t megabytes) {
    // 1280 MB is exactly 1.25 and prints as 1.2; anything up to 51 MB prints as 0.0.
    return fmt::format("{:.1f}", static_cast<double>(megabytes) / 1024.0);
}

// Keeps an unknown figure apart from a measured 0 in the log line.
std::string figure(const std::optional<std::uint64_t>& megabytes) {
    return megabytes ? fmt::format("{}", *megabytes) : std::string("null");
}

// With 2048 MB free, 1024 reclaimable, no chat claim and 8192 needed, the part after the host
// reads "2.0 GB free (1.0 GB reclaimable inside ComfyUI), 8.0 GB needed."
std::string insufficient_vram_message(std::string_view host, const InsufficientVram& vram) {
    const std::string free =
        vram.free_mb ? gigabytes(*vram.free_mb) + " GB free" : std::string("free VRAM unknown");
    std::vector<std::string> extras;
    // Tests presence, not size: a known 0 is still listed as 0.0 GB, and only an unknown figure is
    // left out.
    if (vram.reclaimable_mb) {
        extras.push_back(gigabytes(*vram.reclaimable_mb) + " GB reclaimable inside ComfyUI");
    }
    if (vram.chat_claims_mb) {
        extras.push_back(gigabytes(*vram.chat_claims_mb) + " GB held by the chat endpoint");
    }
    // With no extras the whole parenthesis goes, so the sentence never shows an empty "()".
    const std::string wrapped =
        extras.empty() ? std::string() : fmt::format(" ({})", fmt::join(extras, ", "));
    // The leading space separates this sentence from the full stop before it; the view points at
    // string literals, so it cannot dangle.
    const std::string_view evicted =
        vram.evicted ? " The chat model was asked to unload first, and the card is still short."
                     : "";
    return fmt::format("Not enough free VRAM on {} — {}{}, {} GB needed.{}", host, free, wrapped,
                       gigabytes(vram.needed_mb), evicted);
}

}  // namespace

std::string render_refusal_message(const RenderRefusal& refusal) {
    // There is no catch-all arm, so a new alternative in the variant will not compile until it has
    // its sentence here and its log form in `describe`.
    return std::visit(
        Overloaded{
            [&](const WaitingOnChat& wait) {
                return fmt::format(
                    "A chat reply is still streaming on {}. The render wasn't sent after "
                    "waiting {}s — try again once the reply finishes.",
                    refusal.host, wait.waited_s);
            },
            [&](const InsufficientVram& vram) {
                return insufficient_vram_message(refusal.host, vram);
            },
            [&](const KeepWarm& warm) {
                return fmt::format(
                    "The chat model on {} was loaded moments ago, so the render wasn't sent "
                    "rather than sleeping it straight back down. Try again in {}s, or free the "
                    "GPU manually from Settings.",
                    refusal.host, warm.remaining_s);
            },
        },
        static_cast<const RenderRefusalDetail::variant&>(refusal.detail));
}

std::string describe(const RenderRefusal& refusal) {
    return std::visit(
        Overloaded{
            [&](const WaitingOnChat& wait) {
                // Doubled braces are format escapes and print as single ones.
                return fmt::format("WaitingOnChat {{ host: \"{}\", waited_s: {} }}", refusal.host,
                                   wait.waited_s);
            },
            [&](const InsufficientVram& vram) {
                return fmt::format(
                    "InsufficientVram {{ host: \"{}\", free_mb: {}, reclaimable_mb: {}, "
                    "chat_claims_mb: {}, needed_mb: {}, evicted: {} }}",
                    refusal.host, figure(vram.free_mb), figure(vram.reclaimable_mb),
                    figure(vram.chat_claims_mb), vram.needed_mb, vram.evicted);
            },
            [&](const KeepWarm& warm) {
                return fmt::format("KeepWarm {{ host: \"{}\", remaining_s: {} }}", refusal.host,
                                   warm.remaining_s);
            },
        },
        static_cast<const RenderRefusalDetail::variant&>(refusal.detail));
}

RenderRefusalInfo render_refusal_info(const RenderRefusal& refusal, const RenderRouting& routing) {
    RenderRefusalInfo info{
        .pool_host = refusal.host,
        .detail = refusal.detail,
        .message = render_refusal_message(refusal),
        // Another bounded wait is worth it only behind a reply; the other two
        // would read the same status again.
        .retryable = std::holds_alternative<WaitingOnChat>(refusal.detail),
        .generation_id = routing.generation_id,
    };
    // The initialiser left both ids null and this branch fills one, which keeps the record's rule
    // that exactly one is set. Any target other than `Shot` takes the second arm.
    if (routing.target == RenderTarget::Shot) {
        info.shot_id = routing.target_id;
    } else {
        info.asset_version_id = routing.target_id;
    }
    // `kind` is still null here; recorded as it stands, the refusal would land in the inbox slot
    // for stills.
    return info;
}

std::string chat_refusal_message(std::string_view pool_host) {
    return fmt::format(
        "An image is rendering on {} and the chat model isn't loaded there. Sending now would "
        "load it on top of the render and could run the card out of memory. Wait for the render "
        "to finish, or pick a different model.",
        pool_host);
}

ChatRefusalInfo chat_refusal_info(std::string provider_id, std::string pool_host) {
    // Built before `pool_host` is moved into the record below, since the sentence needs the host
    // too.
    std::string message = chat_refusal_message(pool_host);
    return ChatRefusalInfo{
        .provider_id = std::move(provider_id),
        .pool_host = std::move(pool_host),
        .reason = ChatRefusalReason::GpuBusyRendering,
        .message = std::move(message),
    };
}

}  // namespace tolvane::gpu_coordination
