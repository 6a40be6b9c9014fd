#pragma once
// Fetches the detector files from the cloud's model store (model id
// "artscore", remote names "onnx/{file}") into the model folder, in table
// order, each from the start. A file lands under a staging name first and
// is renamed over its final name only once its digest equals the pinned
// one; a mismatch removes it, so a foreign file is never in place. After
// both, the folder is verified as a whole, and only then is the gate
// switched on. Files that completed before a failure stay.
//
// One run at a time in the process: a run that finds another under way is
// refused at once, never queued, and leaves the running one alone.
//
// Progress: `on_progress` gets one event at each file's start percent, then
// one per rise of the overall whole percent, percent never falling; each
// file's range is its share of the pinned total.
//
// Errors (texts): UNAVAILABLE_TEXT (status.hpp) for a table that is not
// pinned, before any request; "A figure-count model download is already in progress.";
// "Could not create {dir}: {error}"; the streaming download's texts,
// unchanged (presigned_download.hpp), "Not authenticated — cannot download
// model" among them; the verification texts (model_verification.hpp);
// "Could not move {file} into place: {error}"; "Figure-count install check
// failed: {}" when a verification task does not complete; the settings
// store's save texts; "Figure-count status check failed: {}". The
// download's keep their kind and record; every other is a text of its own
// (no kind), and one a full disk caused (ENOSPC or EDQUOT for the folder, a
// file or its move into place) carries Rejection::FULL_DISK_RECORD.
// Threads: any but a thread of `blocking`, which hashes and reads the status;
// blocks until done.

#include <functional>

#include "figcount_detector/models.hpp"
#include "imagegen_figcount/records.hpp"
#include "infra/executor.hpp"
#include "infra/result.hpp"
#include "model_download/download_context.hpp"

namespace tolvane::imagegen::figcount {

using ProgressSink = std::function<void(const FigcountDownloadProgress& progress)>;

// The application directory is the context's; the answer is the fresh status.
KindedResult<FigcountStatus> download_models(
    model_download::DownloadContext& context, Executor& blocking, const ProgressSink& on_progress,
    tolvane::figcount::ModelTable models = tolvane::figcount::MODELS);

}  // namespace tolvane::imagegen::figcount
