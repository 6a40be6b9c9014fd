/*
 * Filters the workflow listing into still or video candidates and sorts them by how well they suit
 * a request. Both filters share one builder, which copies the fields the comparisons need. Both
 * rankings compare their own keys first and fall back on compare_tail, so candidates that tie on
 * slots still get a fixed order.
 */
#include "comfy_workflows/workflow_candidates.hpp"

#include <algorithm>

namespace tolvane::imagegen::comfy {
namespace {

// The input order matters here: built-in positions are counted while walking the listing, and the
// result keeps that order.
template <class Keep>
std::vector<Candidate> build(std::span<const ComfyWorkflowInfo> workflows, Keep keep) {
    std::vector<Candidate> out;
    std::size_t builtins = 0;
    for (const ComfyWorkflowInfo& workflow : workflows) {
        if (!keep(workflow)) continue;
        // The counter advances only for built-ins that pass the filter. If the first of three
        // built-ins is rejected, the other two get positions 0 and 1.
        out.push_back(Candidate{
            .builtin = workflow.builtin,
            .builtin_position = workflow.builtin ? builtins++ : 0,
            .id = workflow.id,
            .ref_slots = workflow.bindings.ref_slots,
            .frame_slots = workflow.bindings.frame_slots,
            .created_at = workflow.created_at,
            .family = workflow.profile.family,
        });
    }
    return out;
}

// The keys every order ends with: imports first, built-ins by registry
// position, imports newest first, then the id. A negative answer puts `a`
// first.
int compare_tail(const Candidate& a, const Candidate& b) {
    // Once this key ties, both are built-ins or both are imports, so the next step compares
    // positions or dates, never a mix.
    if (a.builtin != b.builtin) return a.builtin ? 1 : -1;
    if (a.builtin) {
        if (a.builtin_position != b.builtin_position) {
            return a.builtin_position < b.builtin_position ? -1 : 1;
        }
    } else if (a.created_at != b.created_at) {
        // The dates are compared as text, which gives newest first only while all of them share
        // one sortable format.
        return a.created_at > b.created_at ? -1 : 1;
    }
    if (a.id != b.id) return a.id < b.id ? -1 : 1;
    return 0;
}

// More first.
int compare_more(std::size_t a, std::size_t b) {
    return a == b ? 0 : (a > b ? -1 : 1);
}

}  // namespace

std::vector<Candidate> candidates(std::span<const ComfyWorkflowInfo> workflows) {
    return build(workflows, [](const ComfyWorkflowInfo& w) {
        return w.bindings.output_kind != "video" && w.bindings.frame_slots.empty();
    });
}

std::vector<Candidate> video_candidates(std::span<const ComfyWorkflowInfo> workflows) {
    return build(workflows, [](const ComfyWorkflowInfo& w) {
        return w.bindings.output_kind == "video" && w.profile.family == "minimax_h3";
    });
}

void rank_image_candidates(std::vector<Candidate>& ranked) {
    std::ranges::stable_sort(ranked, [](const Candidate& a, const Candidate& b) {
        const int slots = compare_more(a.ref_slots.size(), b.ref_slots.size());
        // A result of 0 must come out as false, because the sort needs a strict ordering.
        return (slots != 0 ? slots : compare_tail(a, b)) < 0;
    });
}

void rank_video_candidates(std::vector<Candidate>& ranked, const VideoNeeds& needs) {
    const bool use_refs = needs.want_refs && !needs.fillable_refs.empty();
    // Counts the slots this request would leave empty. Neither subtraction can wrap, since
    // count_among returns at most the number of slots it is given. Without usable references, each
    // reference slot counts as unfilled.
    auto unfilled = [&](const Candidate& c) {
        const std::size_t frames = c.frame_slots.size() - count_among(c.frame_slots, needs.frames);
        const std::size_t refs =
            c.ref_slots.size() - (use_refs ? count_among(c.ref_slots, needs.fillable_refs) : 0);
        return frames + refs;
    };
    std::ranges::stable_sort(ranked, [&](const Candidate& a, const Candidate& b) {
        if (!needs.frames.empty()) {
            const int frames = compare_more(count_among(a.frame_slots, needs.frames),
                                            count_among(b.frame_slots, needs.frames));
            if (frames != 0) return frames < 0;
        }
        if (needs.want_refs) {
            const int refs = compare_more(count_among(a.ref_slots, needs.fillable_refs),
                                          count_among(b.ref_slots, needs.fillable_refs));
            if (refs != 0) return refs < 0;
        }
        // Separates candidates that serve the request equally. With only "first" supplied, slots
        // {first} and {first, last} both match one keyframe, but they leave 0 and 1 unfilled, so
        // the smaller workflow wins.
        const std::size_t unfilled_a = unfilled(a), unfilled_b = unfilled(b);
        if (unfilled_a != unfilled_b) return unfilled_a < unfilled_b;
        return compare_tail(a, b) < 0;
    });
}

std::size_t count_among(std::span<const std::string> slots,
                        std::span<const std::string> available) {
    // Counts entries of slots, not distinct names, so a repeated slot counts each time it is
    // found.
    return static_cast<std::size_t>(std::ranges::count_if(slots, [&](const std::string& slot) {
        return std::ranges::find(available, slot) != available.end();
    }));
}

}  // namespace tolvane::imagegen::comfy
