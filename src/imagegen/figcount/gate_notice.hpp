#pragma once
// The notice the interface gets when every attempt of a render mismatched
// and the last image was kept anyway ("figcount-gate-notice"). The generation
// runs send it through the typed-event registry and ignore a failed send.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "imagegen/figcount/records.hpp"

namespace tolvane::imagegen::figcount {

// Which row the kept image belongs to: a shot still or a reference sheet.
struct ShotRender {
    std::string shot_id;
};
struct ReferenceRender {
    std::string asset_version_id;
};

// `attempt_counts` are the counts of the mismatching attempts, in dispatch order.
FigcountGateNotice gate_notice(std::string generation_id,
                               const std::variant<ShotRender, ReferenceRender>& render,
                               std::uint32_t expected, std::span<const std::uint64_t> attempt_counts);

}  // namespace tolvane::imagegen::figcount
