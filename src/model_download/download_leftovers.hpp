#pragma once
// The start-up sweep of the temporary files that downloads an ended process
// was streaming left in the `ckpt` folder (destination.hpp): every regular
// file of its tree whose name ends in ".tmp", or in ".part" (the figure-count
// detector's staged files), and that counts as abandoned at
// `now` (is_abandoned_file). A live download writes its temporary far more
// often than that, since a transfer that stalls is given up within its stall
// limit. A real model's temporary is gigabytes, and otherwise it would stay
// until the next download of that model. Links are not followed.
//
// Never fails: what cannot be listed or removed is passed over.
// Threads: any; blocking file calls.

#include <cstddef>
#include <filesystem>

#include "infra/clock.hpp"

namespace tolvane::model_download {

// Answers how many files went.
std::size_t sweep_download_leftovers(const std::filesystem::path& ckpt, Clock::WallTime now);

}  // namespace tolvane::model_download
