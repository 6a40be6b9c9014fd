#pragma once
// The file-system steps of the model commands, each one job on the blocking
// pool: whether a model file is there, and the removal of a model folder.
//
// Errors: both fail with "background task failed" when their job cannot run
// to its end, else with the file system's own message.
// Threads: any thread but the one that runs `blocking`'s work; file_exists
// checks on the calling thread, for work already on the blocking pool.

#include <filesystem>

#include "infra/executor.hpp"
#include "infra/result.hpp"

namespace tolvane::model_download {

// True when something exists at `path`; nothing is created or changed.
TextResult<bool> model_file_exists(Executor& blocking, const std::filesystem::path& path);
TextResult<bool> file_exists(const std::filesystem::path& path);

// Removes `folder` and everything in it.
TextResult<void> remove_dir_blocking(Executor& blocking, const std::filesystem::path& folder);

}  // namespace tolvane::model_download
