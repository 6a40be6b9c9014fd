/*
 * Posts a figure count to the waiting executor and hands its outcome to a callback; the caller
 * gets nothing back.
 */
#include "imagegen_figcount/advisory.hpp"

#include "infra/task.hpp"

namespace tolvane::imagegen::figcount {

void spawn_advisory_count(AdvisoryRequest request, FigureGate& gate, Executor& waiting,
                          const CountContext& context, AdvisoryLog log) {
    if (std::holds_alternative<PlanSkip>(request.plan)) return;
    post_task(waiting, [request = std::move(request), &gate, context, log = std::move(log)] {
        if (std::holds_alternative<PlanSkip>(request.plan)) return;
        // Blocks this task's thread until the count ends or the limit passes, while the count
        // itself runs on context.blocking. The request's fields are copied, so `log` still
        // receives it complete.
        const GateOutcome outcome =
            count_with_timeout(gate, context, request.models_dir, request.image_path, request.plan);
        log(request, outcome);
    });
}

}  // namespace tolvane::imagegen::figcount
