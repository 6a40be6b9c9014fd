#pragma once
// What the Settings screen shows about the gate: whether the detector files
// are installed (sizes only), the persisted switch, the model folder and the
// bytes on disk. Nothing is cached; every call looks again.
//
// Threads: current_status blocks (the settings file and file metadata);
// status_on runs it on the given executor and waits, so it must not be
// called on a thread of that executor; status_later runs it there and
// answers when it is done, for a command body.

#include <filesystem>
#include <string_view>

#include "command/deferred.hpp"
#include "figcount_detector/models.hpp"
#include "imagegen_figcount/records.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::figcount {

// Why a build whose detector table is not pinned offers no download.
inline constexpr std::string_view UNAVAILABLE_TEXT =
    "The figure-count check is not available in this build: it was built without the detector "
    "models' sizes and digests, so a download of them could not be verified.";

// With a table that is not pinned: never installed, `unavailable_reason` set.
FigcountStatus current_status(const std::filesystem::path& app_dir,
                              tolvane::figcount::ModelTable models = tolvane::figcount::MODELS);

// Errors: "Figure-count status check failed: {}" with the task's failure
// when it does not complete.
TextResult<FigcountStatus> status_on(
    Executor& blocking, const std::filesystem::path& app_dir,
    tolvane::figcount::ModelTable models = tolvane::figcount::MODELS);
// Errors: status_on's.
command::Deferred<TextResult<FigcountStatus>> status_later(
    Executor& blocking, const std::filesystem::path& app_dir,
    tolvane::figcount::ModelTable models = tolvane::figcount::MODELS);

}  // namespace tolvane::imagegen::figcount
