#pragma once
// The start-up sweep of what the exports of an ended process left behind.
// Every work folder in `temporary_folder` (export/work_folder.hpp) whose lock
// no running export holds is removed with everything in it, and before it the
// part file its note names, when that is a regular file whose name is a part
// file's: "<output>.<uuid>.part.mp4" of the video export or
// ".<output>.part-<uuid>" of the audiobook. Nothing else is touched: no other
// entry of the temporary folder, no file a note names under another name.
//
// Never fails: what cannot be read, locked or removed is left as it is.
// Threads: any; blocking file calls.

#include <cstddef>
#include <filesystem>

#include "export/work_folder.hpp"

namespace tolvane::export_ {

struct SweptLeftovers {
    std::size_t work_folders = 0;
    std::size_t part_files = 0;
};

SweptLeftovers sweep_export_leftovers(
    const std::filesystem::path& temporary_folder = temporary_root());

}  // namespace tolvane::export_
