/*
 * Writes one log line per record by filling a Fields list in a fixed order and sending it under
 * the prompts target. A render line carries its target's kind as the message; the two gate lines
 * share the message "figcount" and are told apart by their verdict. Labels and number formats are
 * made here, so callers pass raw values. Each call builds its own list, so nothing is shared
 * between calls.
 */
#include "imagegen/prompt_log.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "comfy_workflows/tags.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen {
namespace {

// Collects the fields of one line; optional ones only when present.
class Fields {
public:
    // Takes the value by copy and moves it into the list, so the record itself is left unchanged.
    template <class Value>
    void add(std::string_view key, Value value) {
        m_fields.emplace_back(key, std::move(value));
    }
    // Overload resolution prefers this more specialised template for an optional, so callers add
    // optional fields without testing them first.
    template <class Value>
    void add(std::string_view key, const std::optional<Value>& value) {
        if (value) m_fields.emplace_back(key, *value);
    }
    // A shot and a shot video both log "shot_id"; in a render line the message tells which of the
    // two it was.
    void add_target(const RenderTarget& target) {
        if (target.kind == RenderTargetKind::AssetReference) {
            add("asset_version_id", target.id);
        } else {
            add("shot_id", target.id);
        }
    }
    void write(std::string_view message) const {
        log::write_fields(log::Level::Info, PROMPT_LOG_TARGET, message, m_fields);
    }

private:
    std::vector<log::Field> m_fields;
};

// The switch has no default, so a compiler can warn about an enumerator without a case; the return
// after it serves values outside the enum. The two label functions below follow the same pattern.
std::string_view target_label(RenderTargetKind kind) {
    switch (kind) {
        case RenderTargetKind::Shot:
            return "shot";
        case RenderTargetKind::AssetReference:
            return "asset_reference";
        case RenderTargetKind::ShotVideo:
            return "shot_video";
    }
    return "shot";
}

std::string_view quality_label(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Draft:
            return "draft";
        case RenderQuality::Final:
            return "final";
        case RenderQuality::None:
            return "none";
    }
    return "none";
}

std::string_view verdict_label(GateVerdict verdict) {
    switch (verdict) {
        case GateVerdict::Pass:
            return "pass";
        case GateVerdict::Mismatch:
            return "mismatch";
        case GateVerdict::Skip:
            return "skip";
        case GateVerdict::Error:
            return "error";
        case GateVerdict::Advisory:
            return "advisory";
        case GateVerdict::AdvisoryError:
            return "advisory_error";
    }
    return "error";
}

bool has_visible_character(std::string_view text) {
    // The cast matters: std::isspace is undefined for a negative char, which a UTF-8 byte can be.
    return std::ranges::any_of(text,
                               [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
}

// "2 (subject,item:1)": the roles given, then their slots with repeats dropped.
std::string refs_text(const std::vector<std::string>& roles) {
    std::vector<std::string> slots;
    for (const comfy::SlotReference& slot : comfy::ref_slots_for_roles(roles)) {
        slots.push_back(slot.slot);
    }
    // The number counts roles, not slots, so it can be larger than the count of names in the
    // brackets.
    return fmt::format("{} ({})", roles.size(), fmt::join(slots, ","));
}

// Halves away from zero; a bound that is not a number prints 0.
long long band_bound(double bound) {
    // The finite check comes first because llround has no defined result for NaN or infinity. 62.5
    // gives 63 and -0.5 gives -1.
    return std::isfinite(bound) ? std::llround(bound) : 0;
}

}  // namespace

void log_render(const RenderLog& record) {
    Fields fields;
    fields.add("backend", record.backend == RenderBackend::Cloud ? "cloud" : "comfyui");
    fields.add("project_id", record.project_id);
    fields.add("generation_id", record.generation_id);
    fields.add_target(record.target);
    if (record.workflow) {
        // Id "still" with a digest starting "9f86d081" logs as "still@9f86d081". A digest shorter
        // than eight characters is printed whole, since substr clamps the length.
        fields.add("workflow",
                   fmt::format("{}@{}", record.workflow->id,
                               std::string_view(record.workflow->sha256_hex).substr(0, 8)));
    }
    fields.add("quality", quality_label(record.quality));
    // "baked" speaks of the workflow's own steps, so without a workflow the field is left out,
    // even if the record holds a step count.
    if (record.workflow) {
        fields.add("steps", record.steps ? std::to_string(*record.steps) : std::string("baked"));
    }
    fields.add("seed", record.seed);
    fields.add("dims", record.dims.value_or("auto"));
    // A name that is empty or only whitespace counts as no LoRA and adds no field.
    if (record.style_lora && has_visible_character(*record.style_lora)) {
        fields.add("style_lora", *record.style_lora);
    }
    if (!record.reference_roles.empty()) fields.add("refs", refs_text(record.reference_roles));
    fields.add("kind", record.kind == RenderKind::Video ? "video" : "image");
    if (record.frames) fields.add("frames", std::to_string(*record.frames));
    fields.add("mode", record.mode == PromptMode::Compiled ? "compiled" : "freeform");
    fields.add("framing", record.framing);
    fields.add("scale", record.scale);
    if (record.refs_chain) fields.add("refs_chain", std::to_string(*record.refs_chain));
    fields.add("prompt", record.prompt);
    // The message is the target's kind, so it must be written last, after the fields are complete.
    fields.write(target_label(record.target.kind));
}

void log_gate_attempt(const GateAttemptLog& record) {
    Fields fields;
    fields.add("project_id", record.project_id);
    fields.add("generation_id", record.generation_id);
    fields.add_target(record.target);
    fields.add("attempt", record.attempt);
    fields.add("verdict", verdict_label(record.verdict));
    fields.add("framing", record.framing);
    fields.add("expected", record.expected);
    fields.add("count", record.count);
    fields.add("confidence", record.confidence);
    // A list that is present but empty still adds the field, with empty text; only an absent one
    // is left out.
    if (record.heights) fields.add("heights", fmt::format("{}", fmt::join(*record.heights, ",")));
    if (record.band) {
        // Both bounds are rounded to whole numbers: 40.5 and 60.2 print as "41-60".
        fields.add("band", fmt::format("{}-{}", band_bound(record.band->low),
                                       band_bound(record.band->high)));
    }
    fields.add("reroll_seed", record.reroll_seed);
    fields.add("reason", record.reason);
    fields.write("figcount");
}

void log_gate_exhausted(const GateExhaustedLog& record) {
    Fields fields;
    fields.add("project_id", record.project_id);
    fields.add("generation_id", record.generation_id);
    fields.add_target(record.target);
    // None of the attempt verdicts has this label, so it marks the summary line among the
    // "figcount" lines.
    fields.add("verdict", "exhausted");
    fields.add("expected", record.expected);
    // Derived from the list, so the two fields cannot disagree: counts 1, 3, 2 log as attempts 3
    // and "1,3,2".
    fields.add("attempts", static_cast<std::uint64_t>(record.counts.size()));
    fields.add("counts", fmt::format("{}", fmt::join(record.counts, ",")));
    fields.add("summary", record.summary);
    fields.write("figcount");
}

}  // namespace tolvane::imagegen
