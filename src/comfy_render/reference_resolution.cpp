#include "comfy_render/reference_resolution.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tolvane::imagegen::comfy {
namespace {

const SlotReference* filling(const std::vector<SlotReference>& offered, const std::string& slot) {
    const auto found = std::find_if(offered.begin(), offered.end(),
                                    [&](const SlotReference& ref) { return ref.slot == slot; });
    return found == offered.end() ? nullptr : &*found;
}

}  // namespace

TextResult<std::vector<SlotReference>> resolve_references(std::span<const std::string> declared,
                                                          std::span<const std::string> roles,
                                                          TargetKind target) {
    const std::vector<SlotReference> offered = ref_slots_for_roles(roles);
    std::vector<SlotReference> resolved;
    for (const std::string& slot : declared) {
        const SlotReference* ref = filling(offered, slot);
        if (ref == nullptr) {
            return std::unexpected(
                fmt::format("Workflow requires a {} reference this {} doesn't have", slot,
                            target == TargetKind::Shot ? "shot" : "asset version"));
        }
        resolved.push_back(*ref);
    }
    return resolved;
}

std::vector<SlotReference> resolve_video_references(std::span<const std::string> declared,
                                                    std::span<const std::string> roles) {
    const std::vector<SlotReference> offered = ref_slots_for_roles(roles);
    std::vector<SlotReference> resolved;
    for (const std::string& slot : declared) {
        if (const SlotReference* ref = filling(offered, slot)) resolved.push_back(*ref);
    }
    return resolved;
}

}  // namespace tolvane::imagegen::comfy
