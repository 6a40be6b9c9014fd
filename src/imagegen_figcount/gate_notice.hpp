#pragma once
// The notice the interface gets when every attempt of a render mismatched
// and the last image was kept anyway ("figcount-gate-notice"). The generation
// runs send it through the typed-event registry and ignore a failed send.
// The typed events rank above this module, so the set-up hook installs the
// emitter that reaches them; until then, and whenever it fails, the notice is
// dropped (a DEBUG line, target "figcount") and the run goes on.
//
// Threads: any; installing and emitting may race safely.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "imagegen_figcount/records.hpp"
#include "infra/result.hpp"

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
                               std::uint32_t expected,
                               std::span<const std::uint64_t> attempt_counts);

using GateNoticeEmitter = std::function<TextResult<void>(const FigcountGateNotice& notice)>;

// Replaces the emitter; an empty one drops notices again.
void set_gate_notice_emitter(GateNoticeEmitter emitter);

// Sends "figcount-gate-notice"; a failed send is only logged.
void emit_gate_notice(const FigcountGateNotice& notice);

}  // namespace tolvane::imagegen::figcount
