#pragma once
// Where the detector files live and whether they are there: file-system
// metadata only, never a byte read, so the status answers at once. The
// digests are checked after a download (model_verification.hpp) and by the
// detector library when it loads the files.
//
// Threads: any; blocking metadata reads.

#include <cstdint>
#include <filesystem>

#include "figcount_detector/models.hpp"

namespace tolvane::imagegen::figcount {

using tolvane::figcount::ModelTable;

// `app_dir`/ckpt/artscore/onnx. Pure path arithmetic; nothing creates it but the download.
std::filesystem::path models_dir(const std::filesystem::path& app_dir);

// True when every file of `models` is a regular file (links followed) of
// exactly its pinned length. A table that is not pinned, a missing file, a
// folder in its place, a metadata error or any other length gives false.
bool models_installed(const std::filesystem::path& dir,
                      ModelTable models = tolvane::figcount::MODELS);

// The summed lengths of the files of `models` whose metadata can be read.
std::uint64_t bytes_on_disk(const std::filesystem::path& dir,
                            ModelTable models = tolvane::figcount::MODELS);

// The summed pinned lengths: what a complete download transfers.
std::uint64_t pinned_total(ModelTable models);

}  // namespace tolvane::imagegen::figcount
