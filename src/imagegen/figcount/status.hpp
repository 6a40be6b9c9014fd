#pragma once
// What the Settings screen shows about the gate: whether the detector files
// are installed (sizes only), the persisted switch, the model folder and the
// bytes on disk. Nothing is cached; every call looks again.
//
// Threads: current_status blocks (the settings file and file metadata);
// status_on runs it on the given executor and waits, so it must not be
// called on a thread of that executor.

#include <filesystem>

#include "imagegen/figcount/records.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "servers/figcount/models.hpp"

namespace tolvane::imagegen::figcount {

FigcountStatus current_status(const std::filesystem::path& app_dir,
                              tolvane::figcount::ModelTable models = tolvane::figcount::MODELS);

// Errors: "Figure-count status check failed: {}" with the task's failure
// when it does not complete.
TextResult<FigcountStatus> status_on(
    Executor& blocking, const std::filesystem::path& app_dir,
    tolvane::figcount::ModelTable models = tolvane::figcount::MODELS);

}  // namespace tolvane::imagegen::figcount
